/*
 * Serves canned HTTP replies on a loopback port from a background thread and records each
 * request's target. serve polls with a 20 ms timeout so the destructor's stop flag is seen. Each
 * accepted connection is read to the end of its head, then either answered or, in never-answer
 * mode, held open until answerHeld or destruction. The reply settings, the target list and the
 * held sockets are shared with the test thread under one mutex. RefusingLocalPort binds a port
 * without listening, so connections to it are refused.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace
{
// Binds a TCP socket to 127.0.0.1 on a free port; returns the port.
int bindLoopback(int fd)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reports.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

const char* reasonOf(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Other codes still send their number, with a generic reason phrase.
        default:  return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    // A proxy from the environment would take the requests elsewhere.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);

    m_nListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_nPort = bindLoopback(m_nListenFd);
    ::listen(m_nListenFd, 16);
    m_thread = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_bStop = true;
    m_thread.join();
    ::close(m_nListenFd);
    for (int fd : m_arrnHeldFds)
        ::close(fd);
}

void LocalHttpServer::setReply(int status, const std::string& body)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_nStatus = status;
    m_strBody = body;
    m_bNeverAnswer = false;
}

void LocalHttpServer::setNeverAnswer()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bNeverAnswer = true;
}

juce::String LocalHttpServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String(m_nPort);
}

juce::StringArray LocalHttpServer::getRequestTargets() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrstrTargets;
}

void LocalHttpServer::serve()
{
    while (! m_bStop)
    {
        pollfd waitFor { m_nListenFd, POLLIN, 0 };
        if (::poll(&waitFor, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            handle(fd);
    }
}

void LocalHttpServer::handle(int fd)
{
    // Reads the request head (a test's requests have no body).
    std::string request;
    char buffer[1024];
    // Stops at the blank line ending the head, at a closed connection or on stop; polling keeps a
    // slow client from hiding the stop flag for more than 20 ms.
    while (request.find("\r\n\r\n") == std::string::npos && ! m_bStop)
    {
        pollfd waitFor { fd, POLLIN, 0 };
        if (::poll(&waitFor, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        request.append(buffer, (size_t) n);
    }

    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto firstLine = juce::String(request.substr(0, request.find("\r\n")));
    // A request line "GET /path?q=1 HTTP/1.1" records "/path?q=1".
    m_arrstrTargets.add(firstLine.fromFirstOccurrenceOf(" ", false, false).upToFirstOccurrenceOf(" ", false, false));

    if (m_bNeverAnswer)
    {
        m_arrnHeldFds.push_back(fd); // open, silent, until the server goes
        return;
    }

    sendReply(fd);
}

void LocalHttpServer::answerHeld()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // exchange empties the held list, so each held socket is answered and closed once.
    for (int fd : std::exchange(m_arrnHeldFds, {}))
        sendReply(fd);
}

void LocalHttpServer::sendReply(int fd)
{
    // For status 200 and body "hi" the head reads "HTTP/1.1 200 OK" with Content-Length 2.
    const std::string reply = "HTTP/1.1 " + std::to_string(m_nStatus) + " " + reasonOf(m_nStatus)
                              + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(m_strBody.size())
                              + "\r\nConnection: close\r\n\r\n" + m_strBody;
    size_t sent = 0;
    while (sent < reply.size())
    {
        // send may write only part, so the loop resumes at sent; MSG_NOSIGNAL turns a closed peer
        // into an error return instead of SIGPIPE, and the loop then gives up.
        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += (size_t) n;
    }
    ::close(fd);
}

RefusingLocalPort::RefusingLocalPort()
{
    m_nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_nPort = bindLoopback(m_nFd);
}

RefusingLocalPort::~RefusingLocalPort()
{
    ::close(m_nFd);
}

juce::String RefusingLocalPort::getAddress() const
{
    return "http://127.0.0.1:" + juce::String(m_nPort);
}
