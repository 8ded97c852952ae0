/*
 * Keeps plain pointers to the clients and sends to them under one mutex, so once remove() has
 * returned, no send from here can still reach that client. The mutex is not recursive: a client's
 * send() must not call back into add() or remove().
 */
#include "clientregistry.h"

#include "oscmessage.h"
#include "wsclient.h"

#include <algorithm>

void ClientRegistry::add(WsClient *client)
{
    std::lock_guard<std::mutex> guard(lock);
    clients.push_back(client);
}

void ClientRegistry::remove(WsClient *client)
{
    std::lock_guard<std::mutex> guard(lock);
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

void ClientRegistry::values(const std::string &address, const std::vector<float> &values)
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<unsigned char> message;
    for (WsClient *client : clients)
        if (client->listensTo(address)) {
            // Encoded at the first listener, so values that nobody hears cost no encoding.
            if (message.empty())
                appendOscMessage(message, address, values);
            client->send(WsClient::Frame::Binary, std::string(message.begin(), message.end()));
        }
}

void ClientRegistry::broadcast(const std::string &text)
{
    std::lock_guard<std::mutex> guard(lock);
    for (WsClient *client : clients)
        client->send(WsClient::Frame::Text, text);
}
