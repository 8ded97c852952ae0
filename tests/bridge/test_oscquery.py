"""The bridge's OSCQuery server, through a client written from the proposal.

Runs whole bridge processes (a simulated board, or the stand-in board of
ZintoOSC_fakeboard for boards that come and go) and checks what the server
says against the catalogue as the board library reads it.

Usage: test_oscquery.py ZINTOOSC ZINTOOSC_FAKEBOARD CATALOGUEJSON
"""
import asyncio
import http.client
import json
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import websockets

BRIDGE, FAKEBOARD, CATALOGUE_JSON = sys.argv[1:4]
CATALOGUE = json.loads(subprocess.check_output([CATALOGUE_JSON]))
# The proposal's units for the catalogue's, where one means exactly the same.
QUERY_UNITS = {"cm": "distance.cm"}

# The limit of a wait for what an idle machine shows within a second: only a
# bridge that never gets there reaches it.
PATIENCE = 30
UDP_TIMEOUT = 0.2
SIMULATED = {
    "A0": "Sound Sensor",
    "D2": "Button",
    "left/I2C1": "3-Axis Digital Accelerometer (1.5g)",
    "right/D3": "Ultrasonic Ranger",
}
EVERY_CONNECTOR = dict([("A%d" % n, "Sound Sensor") for n in range(4)] + [("D%d" % n, "Button") for n in range(2, 9)]
                       + [("I2C1", "IMU 9DOF")] + [("I2C%d" % n, "3-Axis Digital Accelerometer (1.5g)") for n in range(2, 5)]
                       + [("UART", "GPS")])
# Shaping for one connector: its values span the output range.
CONFIG = {"connectors": {"D2-Button": {"channels": {"0": {"in": [0, 1], "out": [10, 20]}}}}}
SHAPED = {"/zinto/D2-Button": [(10, 20)]}


def module(name):
    return next(m for m in CATALOGUE if m["name"].lower() == name.lower())


def address(label, name):
    board, _, connector = label.rpartition("/")
    short = re.sub(r"[^A-Za-z0-9\-_.%]", "_", module(name)["shortname"])
    connector = "I2C" if connector.startswith("I2C") else connector
    return "/zinto/" + (board + "/" if board else "") + connector + "-" + short


def udp_receiver():
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.bind(("127.0.0.1", 0))
    receiver.settimeout(UDP_TIMEOUT)
    return receiver


def osc_message(data):
    """Address and float arguments of one OSC message."""
    end = data.index(b"\0")
    address = data[:end].decode()
    tags_at = (end + 4) & ~3
    tags_end = data.index(b"\0", tags_at)
    tags = data[tags_at + 1:tags_end].decode()
    args_at = (tags_end + 4) & ~3
    assert set(tags) <= {"f"}, tags
    return address, list(struct.unpack(">%df" % len(tags), data[args_at:args_at + 4 * len(tags)]))


class Bridge:
    """A bridge process with its OSCQuery server on a port it picked."""

    def __init__(self, arguments, program=BRIDGE, env=None):
        self.udp = udp_receiver()
        port = self.udp.getsockname()[1]
        self.process = subprocess.Popen(
            [program, "--to", "127.0.0.1:%d" % port, "--oscquery", "0"] + arguments,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        for line in self.process.stdout:
            found = re.match(r"Serving OSCQuery on http://127\.0\.0\.1:(\d+)/", line)
            if found:
                self.port = int(found.group(1))
                break
        else:
            raise AssertionError("the bridge did not say its OSCQuery port")

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.udp.close()

    def get(self, target, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        connection.request("GET", target, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, response.getheader("Content-Type"), body

    def raw(self, request):
        """The status line's code for request bytes as they are."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(request)
            answer = b""
            while b"\r\n" not in answer:
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        return int(answer.split(b" ")[1]) if answer else None

    def datagrams(self, seconds):
        got = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                got.append(self.udp.recv(65536))
            except socket.timeout:
                pass
        return got

    def uri(self):
        return "ws://127.0.0.1:%d/" % self.port

    def wait_for(self, paths):
        """Waits until the namespace holds every path (sensors are announced
        a moment after the start, later on a busy machine)."""
        end = time.monotonic() + PATIENCE
        while any(self.get(path)[0] != 200 for path in paths):
            if time.monotonic() > end:
                raise AssertionError("not in the namespace: %s" % paths)
            time.sleep(0.1)


def leaves(node):
    if "CONTENTS" not in node:
        return [node]
    return [leaf for child in node["CONTENTS"].values() for leaf in leaves(child)]


def all_nodes(node):
    return [node] + [n for child in node.get("CONTENTS", {}).values() for n in all_nodes(child)]


async def frames(ws, seconds, most=None):
    """The frames that come within seconds, at most `most` of them."""
    got = []
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0 and (most is None or len(got) < most):
        try:
            got.append(await asyncio.wait_for(ws.recv(), left))
        except asyncio.TimeoutError:
            break
    return got


class SimulatedBoards(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.config = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
        json.dump(CONFIG, cls.config)
        cls.config.close()
        pairs = ["%s=%s" % item for item in SIMULATED.items()]
        cls.bridge = Bridge(["--config", cls.config.name, "--rate", "200", "--simulate"] + pairs)
        cls.bridge.wait_for([address(label, name) for label, name in SIMULATED.items()])

    @classmethod
    def tearDownClass(cls):
        cls.bridge.close()
        os.unlink(cls.config.name)

    def test_namespace_against_catalogue(self):
        status, kind, body = self.bridge.get("/")
        self.assertEqual((status, kind), (200, "application/json"))
        root = json.loads(body)
        found = {leaf["FULL_PATH"]: leaf for leaf in leaves(root)}
        expected = {address(label, name): module(name) for label, name in SIMULATED.items()}
        self.assertEqual(set(found), set(expected))
        for path, m in expected.items():
            with self.subTest(path=path):
                leaf = found[path]
                channels = m["channels"]
                self.assertEqual(leaf["TYPE"], "f" * len(channels))
                self.assertEqual(leaf["ACCESS"], 1)
                ranges = SHAPED.get(path, [(c["low"], c["high"]) for c in channels])
                self.assertEqual([(r["MIN"], r["MAX"]) for r in leaf["RANGE"]], ranges)
                units = [QUERY_UNITS.get(c["unit"]) for c in channels]
                if path not in SHAPED and all(units):
                    self.assertEqual(leaf["UNIT"], units)
                else:
                    self.assertNotIn("UNIT", leaf)
                    for c in channels:
                        if path not in SHAPED:
                            self.assertIn(c["unit"], leaf["DESCRIPTION"])
                self.assertIn(m["name"], leaf["DESCRIPTION"])
                self.assertEqual(len(leaf["VALUE"]), len(channels))
                lows, highs = zip(*ranges)
                for value in leaf["VALUE"]:
                    self.assertTrue(min(lows) <= value <= max(highs), (path, value))
                # Each node is also its own resource.
                self.assertEqual(json.loads(self.bridge.get(path)[2])["FULL_PATH"], path)
        descriptions = [n["DESCRIPTION"] for n in all_nodes(root)]
        self.assertEqual(len(descriptions), len(set(descriptions)), descriptions)
        self.assertEqual(sorted(root["CONTENTS"]["zinto"]["CONTENTS"]),
                         sorted(["A0-Sound", "D2-Button", "left", "right"]))

    def test_queries(self):
        cases = [
            # target, headers, status, content type, body (None: not checked)
            ("/zinto/A0-Sound?TYPE", {}, 200, "application/json", {"TYPE": "f"}),
            ("/zinto/A0%2DSound?ACCESS", {}, 200, "application/json", {"ACCESS": 1}),
            ("/zinto/right/D3-US_Ranger?UNIT", {}, 200, "application/json", {"UNIT": ["distance.cm"]}),
            ("/zinto/A0-Sound?UNIT", {}, 204, None, b""),
            ("/zinto/A0-Sound?CONTENTS", {}, 204, None, b""),
            ("/zinto/left?FULL_PATH", {}, 200, "application/json", {"FULL_PATH": "/zinto/left"}),
            ("/zinto/left/", {}, 200, "application/json", None),
            ("/zinto/A0-Sound#here", {}, 200, "application/json", None),
            ("/zinto/A0", {}, 404, "application/json", None),
            ("/zinto/A0-Sound/x", {}, 404, "application/json", None),
            ("/../etc/passwd", {}, 404, "application/json", None),
            ("/zinto%00", {}, 400, "application/json", None),
            ("/zinto?type", {}, 400, "application/json", None),
            ("/zinto?VALUE&TYPE", {}, 400, "application/json", None),
            ("/%zz", {}, 400, "application/json", None),
            ("/", {"Accept": "text/html,*/*"}, 200, "text/html; charset=utf-8", None),
        ]
        for target, headers, status, kind, body in cases:
            with self.subTest(target=target):
                got = self.bridge.get(target, headers)
                self.assertEqual(got[:2], (status, kind))
                if isinstance(body, dict):
                    self.assertEqual(json.loads(got[2]), body)
                elif body is not None:
                    self.assertEqual(got[2], body)

    def test_host_info(self):
        status, _, body = self.bridge.get("/?HOST_INFO")
        info = json.loads(body)
        self.assertEqual(status, 200)
        self.assertEqual((info["OSC_IP"], info["OSC_PORT"], info["OSC_TRANSPORT"]),
                         ("127.0.0.1", self.bridge.udp.getsockname()[1], "UDP"))
        offered = {name for name, on in info["EXTENSIONS"].items() if on}
        self.assertEqual(offered, {"ACCESS", "VALUE", "RANGE", "DESCRIPTION", "UNIT", "LISTEN", "PATH_ADDED",
                                   "PATH_REMOVED", "HTML"})
        self.assertNotIn("WS_PORT", info)  # the WebSocket is on the HTTP port

    def test_refused_requests(self):
        long_header = b"X-Long: " + b"a" * 9000 + b"\r\n"
        cases = [
            (b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405),
            (b"PUT /zinto/A0-Sound HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405),
            (b"GET / HTTP/1.1\r\nHost: x\r\n" + long_header + b"\r\n", 431),
            (b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 413),
            (b"garbage\r\n\r\n", 400),
            (b"GET zinto HTTP/1.1\r\nHost: x\r\n\r\n", 400),
        ]
        for request, status in cases:
            with self.subTest(request=request[:30]):
                self.assertEqual(self.bridge.raw(request), status)
        # The server is still there.
        self.assertEqual(self.bridge.get("/")[0], 200)

    def test_listen_and_ignore(self):
        sound = address("A0", "Sound Sensor")
        # Streams all the time; its first frame after IGNORE shows that the
        # server has acted on it, since a client's commands are taken in
        # order and its frames leave in order.
        marker = address("left/I2C1", "3-Axis Digital Accelerometer (1.5g)")
        self.bridge.udp.setblocking(False)

        def drain(into):
            try:
                while True:
                    into.add(self.bridge.udp.recv(65536))
            except BlockingIOError:
                pass

        async def run():
            heard, udp = [], set()
            async with websockets.connect(self.bridge.uri()) as ws:
                await ws.send(json.dumps({"COMMAND": "LISTEN", "DATA": sound}))
                # Until 50 frames have come and one of them also came over
                # UDP; each frame's datagram is read at once, before the
                # receiver's buffer can drop it.
                end = time.monotonic() + PATIENCE
                while (len(heard) <= 50 or not udp & set(heard)) and time.monotonic() < end:
                    heard += await frames(ws, 1.0, 1)
                    drain(udp)
                await ws.send(json.dumps({"COMMAND": "IGNORE", "DATA": sound}))
                await ws.send(json.dumps({"COMMAND": "LISTEN", "DATA": marker}))
                after = []
                end = time.monotonic() + PATIENCE
                while marker not in [osc_message(frame)[0] for frame in after] and time.monotonic() < end:
                    after += await frames(ws, 1.0, 1)
                # Anything of the ignored address from the marker's first on.
                names = [osc_message(frame)[0] for frame in after]
                after = after[names.index(marker) if marker in names else len(after):] + await frames(ws, 0.5)
                return heard, udp, after

        try:
            heard, udp, after = asyncio.run(run())
        finally:
            self.bridge.udp.settimeout(UDP_TIMEOUT)
        self.assertGreater(len(heard), 50)
        for frame in heard:
            self.assertIsInstance(frame, bytes)
            self.assertEqual(osc_message(frame)[0], sound)
        # The same messages as UDP, byte for byte.
        self.assertTrue(udp & set(heard))
        self.assertIn(marker, [osc_message(frame)[0] for frame in after])
        self.assertNotIn(sound, [osc_message(frame)[0] for frame in after])

    def test_seventeenth_client_refused(self):
        async def run():
            clients = [await websockets.connect(self.bridge.uri()) for _ in range(16)]
            try:
                refused = await asyncio.to_thread(self.bridge.get, "/")
                await clients.pop().close()
                # The server sees the close a moment later.
                end = time.monotonic() + PATIENCE
                admitted = refused
                while admitted[0] == 503 and time.monotonic() < end:
                    await asyncio.sleep(0.1)
                    admitted = await asyncio.to_thread(self.bridge.get, "/")
            finally:
                for ws in clients:
                    await ws.close()
            return refused[0], admitted[0]

        self.assertEqual(asyncio.run(run()), (503, 200))


class StalledClient(unittest.TestCase):
    """Every connector at 1,000 Hz, and a client that stops reading."""

    @classmethod
    def setUpClass(cls):
        pairs = ["%s=%s" % item for item in EVERY_CONNECTOR.items()]
        cls.bridge = Bridge(["--rate", "1000", "--simulate"] + pairs)
        cls.bridge.wait_for(sorted(set(address(*item) for item in EVERY_CONNECTOR.items())))

    @classmethod
    def tearDownClass(cls):
        cls.bridge.close()

    def test_stalled_client(self):
        # A client that asks for every address and then reads nothing.
        stalled = socket.socket()
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stalled.connect(("127.0.0.1", self.bridge.port))
        stalled.sendall(b"GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        # A client sends frames only after the server's answer to its
        # handshake; frames sent with the handshake may be taken as part of it.
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = stalled.recv(1)
            self.assertTrue(chunk, "the server closed the handshake")
            answer += chunk
        self.assertIn(b" 101 ", answer.split(b"\r\n")[0] + b" ")
        for path in sorted(set(address(*item) for item in EVERY_CONNECTOR.items())):
            text = json.dumps({"COMMAND": "LISTEN", "DATA": path}).encode()
            mask = b"\1\2\3\4"
            stalled.sendall(bytes([0x81, 0x80 | len(text)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(text)))
        before = len(self.bridge.datagrams(1.0))
        sound = address("A0", "Sound Sensor")

        async def listen():
            async with websockets.connect(self.bridge.uri()) as ws:
                await ws.send(json.dumps({"COMMAND": "LISTEN", "DATA": sound}))
                await asyncio.sleep(2.0)  # the stalled client's queue fills
                heard = []
                end = time.monotonic() + PATIENCE
                while len(heard) <= 250 and time.monotonic() < end:
                    heard += await frames(ws, 1.0, 1)
                return len(heard)

        heard = asyncio.run(listen())
        during = 0
        end = time.monotonic() + PATIENCE
        while during <= 0.5 * before and time.monotonic() < end:
            during += len(self.bridge.datagrams(0.1))
        stalled.settimeout(PATIENCE)
        seen = b""
        try:
            while b"FRAMES_DROPPED" not in seen:
                chunk = stalled.recv(1 << 16)
                if not chunk:
                    break
                seen = seen[-64:] + chunk
        except socket.timeout:
            pass
        stalled.close()
        # A server waiting on the stalled client would stop both streams; each
        # is awaited with patience, so a busy machine passes (the benchmark
        # measures the share of UDP kept).
        self.assertGreater(heard, 250)
        self.assertGreater(during, 0.5 * before)
        self.assertIn(b"FRAMES_DROPPED", seen)


class StatusStream(unittest.TestCase):
    def test_started_tells_the_port(self):
        process = subprocess.Popen([BRIDGE, "--status", "--oscquery", "0", "--to", "127.0.0.1:9",
                                    "--simulate", "A0=Sound Sensor"], stdout=subprocess.PIPE, text=True)
        try:
            started = json.loads(process.stdout.readline())
            self.assertEqual(started["event"], "started")
            connection = http.client.HTTPConnection("127.0.0.1", started["oscquery"], timeout=5)
            connection.request("GET", "/?HOST_INFO")
            self.assertEqual(connection.getresponse().status, 200)
            connection.close()
        finally:
            process.kill()
            process.wait()
            process.stdout.close()


class BoardsComeAndGo(unittest.TestCase):
    def test_path_added_and_removed(self):
        directory = tempfile.TemporaryDirectory()
        boards = os.path.join(directory.name, "boards")

        def plug(lines):
            # Replaced whole, so the stand-in never lists a half-written file.
            with open(boards + ".new", "w") as f:
                f.write(lines)
            os.replace(boards + ".new", boards)

        plug("/fake/a\n")
        env = dict(os.environ, ZINTO_FAKE_BOARDS=boards)
        bridge = Bridge([], program=FAKEBOARD, env=env)
        try:
            # The first board's sensors are in the namespace before the
            # second comes, so its additions are not taken for the second's.
            bridge.wait_for(["/zinto/A0-Sound"])

            async def run():
                async with websockets.connect(bridge.uri()) as ws:
                    plug("/fake/a\n/fake/b right\n")
                    added = await command(ws, "PATH_ADDED", lambda data: data["FULL_PATH"] == "/zinto/right")
                    plug("/fake/a\n")
                    removed = await command(ws, "PATH_REMOVED", lambda data: data == "/zinto/right")
                    return added, removed

            async def command(ws, name, wanted):
                end = time.monotonic() + PATIENCE
                while time.monotonic() < end:
                    try:
                        frame = await asyncio.wait_for(ws.recv(), end - time.monotonic())
                    except asyncio.TimeoutError:
                        break
                    if isinstance(frame, str):
                        message = json.loads(frame)
                        if message["COMMAND"] == name and wanted(message["DATA"]):
                            return message["DATA"]
                return None

            added, removed = asyncio.run(run())
            self.assertIsNotNone(added, "no PATH_ADDED for the second board")
            self.assertEqual(removed, "/zinto/right")
            self.assertEqual(bridge.get("/zinto/right")[0], 404)
            self.assertEqual(bridge.get("/zinto/A0-Sound")[0], 200)
        finally:
            bridge.close()
            directory.cleanup()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
