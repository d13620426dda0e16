/*
 * Hands a Security Key typed at the prompt to a connection thread that waits for it. Each
 * KeyRequest is a small state machine under its own mutex: Waiting leads to Answered (then Taken),
 * to Refused, or to Abandoned. Every change away from Waiting calls the wake callback under that
 * lock. KeyWaitList keeps the requests oldest first and locks them list-then-request. KeyAnswer
 * wipes its challenge and key on destruction and on move assignment.
 */
#include "admin/keys/key_wait_list.h"

#include <strings.h>

#include <utility>

namespace qvn::admin {

KeyAnswer::KeyAnswer(const protocol::ChallengeBytes& bytes, OctetString key)
    : challenge(bytes), private_key_string(std::move(key)) {}

// Wipes its own old contents before taking the other's. The array is only copied, so the source's
// challenge is wiped explicitly.
KeyAnswer& KeyAnswer::operator=(KeyAnswer&& other) noexcept {
    if (this != &other) {
        explicit_bzero(challenge.data(), challenge.size());
        WipeOctets(private_key_string);
        challenge = other.challenge;
        private_key_string = std::move(other.private_key_string);
        explicit_bzero(other.challenge.data(), other.challenge.size());
    }
    return *this;
}

KeyAnswer::~KeyAnswer() {
    explicit_bzero(challenge.data(), challenge.size());
    WipeOctets(private_key_string);
}

KeyRequest::KeyRequest(std::string display_name, std::vector<uint8_t> challenge_payload,
                       std::function<void()> wake)
    : display_name_(std::move(display_name)),
      challenge_payload_(std::move(challenge_payload)),
      wake_(std::move(wake)) {}

KeyRequest::~KeyRequest() = default;

bool KeyRequest::Waiting() const {
    std::lock_guard guard(lock_);
    return state_ == State::Waiting;
}

// The wake-up runs under the lock: once Abandon has returned, no answer can
// reach a connection that may already be gone.
bool KeyRequest::Answer(KeyAnswer answer) {
    std::lock_guard guard(lock_);
    // A refused answer dies at the end of this call, and its destructor wipes it.
    if (state_ != State::Waiting) {
        return false;  // `answer` is wiped as it goes
    }
    // The move assignment first wipes whatever answer_ held.
    answer_ = std::move(answer);
    state_ = State::Answered;
    if (wake_) {
        wake_();
    }
    return true;
}

void KeyRequest::Refuse() {
    std::lock_guard guard(lock_);
    if (state_ != State::Waiting) {
        return;
    }
    state_ = State::Refused;
    if (wake_) {
        wake_();
    }
}

std::optional<KeyAnswer> KeyRequest::TakeAnswer() {
    std::lock_guard guard(lock_);
    if (state_ != State::Answered) {
        return std::nullopt;
    }
    // Taken is final, so a second TakeAnswer, Answer or Refuse does nothing.
    state_ = State::Taken;
    return std::move(answer_);
}

bool KeyRequest::Refused() const {
    std::lock_guard guard(lock_);
    return state_ == State::Refused;
}

void KeyRequest::Abandon() {
    std::lock_guard guard(lock_);
    // Refused and Taken stay as they are. Assigning an empty KeyAnswer wipes an answer that was
    // never taken.
    if (state_ == State::Waiting || state_ == State::Answered) {
        state_ = State::Abandoned;
        answer_ = KeyAnswer();
    }
}

void KeyWaitList::Append(std::shared_ptr<KeyRequest> request) {
    std::lock_guard guard(lock_);
    requests_.push_back(std::move(request));
}

std::shared_ptr<KeyRequest> KeyWaitList::TakeNextWaiting() {
    std::lock_guard guard(lock_);
    while (!requests_.empty()) {
        std::shared_ptr<KeyRequest> request = std::move(requests_.front());
        requests_.pop_front();
        // Takes the request's lock while holding the list's, which fixes the lock order as list,
        // then request. Requests that no longer wait are dropped here for good.
        if (request->Waiting()) {
            return request;
        }
    }
    return nullptr;
}

void KeyWaitList::RefuseAll() {
    std::deque<std::shared_ptr<KeyRequest>> refused;
    {
        std::lock_guard guard(lock_);
        // Swapping under the lock and refusing outside it keeps the wake callbacks from running
        // while the list is locked.
        refused.swap(requests_);
    }
    for (const auto& request : refused) {
        request->Refuse();
    }
}

bool KeyWaitList::Empty() const {
    std::lock_guard guard(lock_);
    return requests_.empty();
}

}  // namespace qvn::admin
