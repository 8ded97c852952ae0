#!/usr/bin/python3
"""The live page in a real browser, in real time.

Headless Chromium opens the page that the bridge's OSCQuery server serves
(a simulated board, and a button on a named board), and the test reads the
page through Chromium's DevTools protocol as it runs: the sensors listed by
board with their descriptions, values arriving through the WebSocket and
moving; on a phone's screen (360x640) and a laptop's (1920x1080) every
channel's name whole (the IMU's nine too), each card as tall as its content
and nothing wider than the screen; the bridge ended: the page says the
connection is lost; a bridge on the same port again: the page is live again
with values. The page fetches nothing from elsewhere.

Usage: livepage_test.py ZINTOOSC LIVEPAGE_HTML  (exit 77: skipped)
With LIVEPAGE_SCREENSHOTS=FOLDER it leaves the page at both sizes there.
"""
import asyncio
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websockets

SKIP = 77


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


def until(condition, seconds, what):
    """condition() until it is true, for at most seconds."""
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    fail(what)


class Bridge:
    def __init__(self, program, port, folder):
        self.out = open(os.path.join(folder, "bridge-%d.out" % port), "w+")
        self.process = subprocess.Popen(
            [program, "--oscquery", str(port), "--simulate", "A0=Sound Sensor", "--simulate", "I2C2=IMU 9DOF",
             "--simulate", "left/D2=Button", "--to", "127.0.0.1:9"], stdout=self.out, stderr=subprocess.DEVNULL)

    def url(self):
        def said():
            self.out.seek(0)
            found = re.search(r"^Serving OSCQuery on (http://\S+/)$", self.out.read(), re.M)
            return found and found.group(1)
        return until(said, 5, "the bridge never said where it serves OSCQuery")

    def end(self):
        self.process.kill()
        self.process.wait()


# What the test reads of the page, as the page shows it.
READ = """JSON.stringify({
  state: document.getElementById("state").textContent,
  updates: Number(document.getElementById("updates").textContent),
  boards: Array.from(document.querySelectorAll("section"), (s) => s.dataset.board),
  sensors: Array.from(document.querySelectorAll(".sensor"), (s) => s.dataset.address),
  description: (document.querySelector('[data-address="/zinto/A0-Sound"] p') || {}).textContent,
  sound: (document.querySelector('[data-address="/zinto/A0-Sound"] .value') || {}).textContent,
  bar: (document.querySelector('[data-address="/zinto/A0-Sound"] .bar div') || {style: {}}).style.width
})"""

# How the page is laid out: channel names cut short, the room left below
# each card's last channel, and whether anything is wider than the screen.
LAYOUT = """JSON.stringify({
  names: document.querySelectorAll(".channel .name").length,
  cut: Array.from(document.querySelectorAll(".channel .name"))
    .filter((e) => e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight).map((e) => e.textContent),
  emptyBelow: Math.max(...Array.from(document.querySelectorAll(".sensor"),
    (c) => c.getBoundingClientRect().bottom - c.lastElementChild.getBoundingClientRect().bottom)),
  wider: document.documentElement.scrollWidth > window.innerWidth
})"""

SIZES = [(360, 640), (1920, 1080)]


class Page:
    def __init__(self, browser, url, folder):
        profile = os.path.join(folder, "profile")
        self.browser = subprocess.Popen(
            [browser, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
             "--remote-debugging-port=0", url], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        until(lambda: os.path.exists(port_file) and open(port_file).read().count("\n") >= 1, 30,
              "Chromium did not open its DevTools port")
        port = open(port_file).read().split("\n")[0]

        def page_target():
            with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port) as answer:
                pages = [t for t in json.load(answer) if t.get("type") == "page"]
            return pages and pages[0]["webSocketDebuggerUrl"]
        self.target = until(page_target, 10, "Chromium shows no page")

    def read(self, expression=READ, size=None, screenshot=None):
        """expression's value on the page; with size (width, height), on a
        screen of that size, and then a picture of it into screenshot."""
        async def call(devtools, number, method, params):
            await devtools.send(json.dumps({"id": number, "method": method, "params": params}))
            while True:
                answer = json.loads(await devtools.recv())
                if answer.get("id") == number:
                    return answer.get("result", {})

        async def evaluate():
            async with websockets.connect(self.target, max_size=None) as devtools:
                # The size holds for this connection only.
                if size:
                    await call(devtools, 1, "Emulation.setDeviceMetricsOverride",
                               {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False})
                    # Laid out again, and drawn with the latest values.
                    await asyncio.sleep(0.5)
                result = await call(devtools, 2, "Runtime.evaluate", {"expression": expression, "returnByValue": True})
                if screenshot:
                    picture = await call(devtools, 3, "Page.captureScreenshot", {"format": "png"})
                    with open(screenshot, "wb") as out:
                        out.write(base64.b64decode(picture["data"]))
                # None while the page is not there yet.
                value = result.get("result", {}).get("value")
                return value and json.loads(value)
        return asyncio.run(evaluate())

    def until(self, shows, seconds, what):
        """The page's state once shows(state) is true, for at most seconds."""
        return until(lambda: (lambda state: state if state and shows(state) else None)(self.read()), seconds, what)

    def end(self):
        # The browser's helper processes write into the profile after the
        # browser itself is gone: end its whole process group, and wait until
        # none of it is left before the profile is removed.
        try:
            os.killpg(self.browser.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.browser.wait()
        # Killed processes left as zombies (a parent that does not reap)
        # still count as the group: wait a little, then leave it to the
        # folder's removal, which ignores what it cannot remove.
        end = time.time() + 5
        while time.time() < end and group_alive(self.browser.pid):
            time.sleep(0.1)


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def main():
    program, page_file = sys.argv[1], sys.argv[2]
    browser = shutil.which("chromium")
    if not browser:
        print("SKIPPED: chromium is not installed")
        return SKIP
    if re.search(r'(src|href|action)="(https?:)?//|url\((https?:)?//|@import', open(page_file).read(), re.I):
        fail("the page fetches something from elsewhere")

    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as folder:
        bridge = Bridge(program, 0, folder)
        page = None
        try:
            url = bridge.url()
            port = int(url.rsplit(":", 1)[1].strip("/"))
            page = Page(browser, url, folder)

            first = page.until(lambda s: s["updates"] > 0 and s["sound"] not in (None, "-"), 20,
                               "no value reached the page")
            if first["state"] != "live":
                fail("the page says %r while values arrive" % first["state"])
            if "left" not in first["boards"] or "/zinto/left/D2-Button" not in first["sensors"]:
                fail("the named board's button is not listed under it: %r" % first)
            if "Sound Sensor" not in (first["description"] or ""):
                fail("A0-Sound's description is missing: %r" % first)
            if not first["bar"].endswith("%"):
                fail("A0-Sound's bar is not drawn over its range: %r" % first)
            # The simulated sound sensor never holds still for long.
            moved = page.until(lambda s: s["sound"] != first["sound"] and s["updates"] > first["updates"], 10,
                               "A0-Sound's value did not move")
            print("live: %d value messages, A0-Sound %s then %s" % (moved["updates"], first["sound"], moved["sound"]))

            # The IMU's magnetometer channels come after its first 10 ms.
            page.until(lambda s: "/zinto/I2C-IMU" in s["sensors"], 10, "the IMU is not listed")
            pictures = os.environ.get("LIVEPAGE_SCREENSHOTS")
            for width, height in SIZES:
                shot = pictures and os.path.join(pictures, "livepage-%dx%d.png" % (width, height))
                layout = page.read(LAYOUT, (width, height), shot)
                # Sound, IMU (nine) and button.
                if layout["names"] != 11:
                    fail("%dx%d: %d channel names, not 11" % (width, height, layout["names"]))
                if layout["cut"]:
                    fail("%dx%d: channel names cut short: %r" % (width, height, layout["cut"]))
                # A card's padding and border below its last channel, no more.
                if layout["emptyBelow"] > 20:
                    fail("%dx%d: a card has %.0f px of room below its channels" % (width, height,
                                                                                  layout["emptyBelow"]))
                if layout["wider"]:
                    fail("%dx%d: the page is wider than the screen" % (width, height))
                print("%dx%d: %d channel names whole, at most %.0f px below a card's last channel"
                      % (width, height, layout["names"], layout["emptyBelow"]))

            bridge.end()
            lost = page.until(lambda s: "lost" in s["state"], 10, "the page did not say the connection was lost")
            print("bridge ended: the page says %r" % lost["state"])

            bridge = Bridge(program, port, folder)
            back = page.until(lambda s: s["state"] == "live" and s["updates"] > lost["updates"], 20,
                              "the page did not come back with the bridge")
            print("bridge back: the page is %r, %d value messages" % (back["state"], back["updates"]))
        finally:
            if page:
                page.end()
            bridge.end()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
