// How a console connection tells its owner what happened: four events, each
// called on the connection's own thread (or, for the screen's closing, on the
// thread that destroys it). The Qt program posts each to its event queue
// (WM_CONNECTION_READY, WM_CONNECTION_ENDED, WM_SCREEN_CLOSED,
// WM_NEED_SECURITY_KEY); qvnctl and the tests handle them directly. An owner
// never destroys the connection from inside an event.
//
//   class Console : public ConnectionOwner {
//       void OnConnectionReady(TClientHandler_RX_Thrd& connection) override { post(...); }
//       ...
//   };
#pragma once

namespace qvn::admin {

class TClientHandler_RX_Thrd;

class ConnectionOwner {
  public:
    virtual ~ConnectionOwner() = default;

    // The Welcome arrived: the connection is authenticated; the Host's
    // version, platform, service flag and security level are known.
    virtual void OnConnectionReady(TClientHandler_RX_Thrd& connection) = 0;

    // The loop has ended; EndReason and EndKind say why (empty when the
    // owner asked for it or the Security Key prompt was cancelled). The
    // owner may now destroy the connection, from its own thread.
    virtual void OnConnectionEnded(TClientHandler_RX_Thrd& connection) = 0;

    // The screen window the connection fed is gone: closed by the owner
    // (CloseScreen), by a damaged update, or by the connection's end.
    virtual void OnScreenClosed(TClientHandler_RX_Thrd& connection) = 0;

    // The Host asks for a Security Key that no stored key answers: the
    // connection's KeyRequest is in the KeyWaitList (oldest first) and the
    // connection waits, keeping the link alive, until it is answered or
    // refused.
    virtual void OnNeedSecurityKey(TClientHandler_RX_Thrd& connection) = 0;
};

}  // namespace qvn::admin
