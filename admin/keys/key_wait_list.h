// Connections that wait for a Security Key typed by the administrator.
// A connection whose Host asks for a key it cannot answer from the address
// book puts a KeyRequest into the KeyWaitList and tells its owner; the
// Security Key prompt (or qvnctl) takes the oldest request that still waits,
// reads its Challenge with the typed key (OpenChallenge) and answers it; the
// answer wakes the connection, which sends its Response.
//
//   std::shared_ptr<KeyRequest> request = KeyWaitList.TakeNextWaiting();
//   if (auto bytes = OpenChallenge(request->ChallengePayload(), key)) request->Answer({*bytes,
//   key});
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/crypto_lib/octet_string.h"
#include "common/protocol/random_octets.h"

namespace qvn::admin {

// What the prompt hands a waiting connection: the challenge bytes and the
// private key string of the typed key, both wiped by whoever drops them.
struct KeyAnswer {
    protocol::ChallengeBytes challenge{};
    OctetString private_key_string;

    KeyAnswer() = default;
    KeyAnswer(const protocol::ChallengeBytes& bytes, OctetString key);
    KeyAnswer(KeyAnswer&&) noexcept = default;
    KeyAnswer& operator=(KeyAnswer&& other) noexcept;
    ~KeyAnswer();
};

class KeyRequest {
  public:
    // wake: called (from the answering thread, under the request's lock, so
    // it must be short) once the request is answered or refused, so that the
    // waiting connection looks at it. Never called after Abandon returned.
    KeyRequest(std::string display_name, std::vector<uint8_t> challenge_payload,
               std::function<void()> wake);
    ~KeyRequest();
    KeyRequest(const KeyRequest&) = delete;
    KeyRequest& operator=(const KeyRequest&) = delete;

    const std::string& DisplayName() const { return display_name_; }
    // The Challenge payload as received: the key-use octet, then the RSA block.
    const std::vector<uint8_t>& ChallengePayload() const { return challenge_payload_; }

    // Neither answered, refused nor given up by its connection.
    bool Waiting() const;

    // The prompt's side. Answer: false (and the answer wiped) when the
    // connection no longer waits. Refuse: the administrator cancelled; the
    // connection ends without a text of its own.
    bool Answer(KeyAnswer answer);
    void Refuse();

    // The connection's side. TakeAnswer gives the answer once; Abandon: the
    // connection ends and stops waiting.
    std::optional<KeyAnswer> TakeAnswer();
    bool Refused() const;
    void Abandon();

  private:
    enum class State { Waiting, Answered, Taken, Refused, Abandoned };

    const std::string display_name_;
    const std::vector<uint8_t> challenge_payload_;
    const std::function<void()> wake_;
    mutable std::mutex lock_;  // guards state_ and answer_
    State state_ = State::Waiting;
    KeyAnswer answer_;
};

// KeyWaitList: the waiting requests, oldest first, under their own lock.
class KeyWaitList {
  public:
    void Append(std::shared_ptr<KeyRequest> request);

    // Removes requests from the head until one still waits, and returns it;
    // empty when none is left.
    std::shared_ptr<KeyRequest> TakeNextWaiting();

    // Refuses every request still queued and empties the list (the prompt
    // failed for want of the crypto library).
    void RefuseAll();

    bool Empty() const;

  private:
    mutable std::mutex lock_;  // guards requests_
    std::deque<std::shared_ptr<KeyRequest>> requests_;
};

}  // namespace qvn::admin
