#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on 127.0.0.1 (a port of the system's choosing) for tests
// of web requests: it answers every request with one canned reply, or accepts
// connections and never answers. It records the target of every request.
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();

    void setReply(int status, const std::string& body);
    void setNeverAnswer();
    // Answers the connections held so far with the reply set now
    // (setNeverAnswer first, then setReply: a reply that comes late).
    void answerHeld();

    int getPort() const { return m_nPort; }
    // "http://127.0.0.1:<port>"
    juce::String getAddress() const;
    // The request targets seen so far ("/hotlink.php?id=...").
    juce::StringArray getRequestTargets() const;

private:
    void serve();
    void handle(int fd);
    // With m_mutex held: sends the reply and closes the connection.
    void sendReply(int fd);

    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop { false };
    mutable std::mutex m_mutex;
    int m_nStatus = 200;
    std::string m_strBody;
    bool m_bNeverAnswer = false;
    juce::StringArray m_arrstrTargets;
    std::vector<int> m_arrnHeldFds;
    std::thread m_thread;
};

// A port on 127.0.0.1 where connections are refused: the socket is bound, so
// no one else gets the port, but it does not listen.
class RefusingLocalPort
{
public:
    RefusingLocalPort();
    ~RefusingLocalPort();

    juce::String getAddress() const;

private:
    int m_nFd = -1;
    int m_nPort = 0;
};
