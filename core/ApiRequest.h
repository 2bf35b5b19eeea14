#pragma once

#include <memory>
#include <string>

#include "platform/http/web_request.h"

// A web API request carrying the stored access token. When the server refuses the token
// (401), the token is renewed once through the social login and the request sent again
// with it. Awaitable in a step routine like a request handle.
class ApiRequest {
public:
    // `fbId` is the account the token is for; without one a refusal is final.
    static ApiRequest Send(const http::WebRequest& request, std::string fbId);

    bool IsDone() const;
    // The server refused the renewed token too, or the social login refused to renew it:
    // the player has to sign in again.
    bool Refused() const;
    // No reply, or the token could not be renewed for want of a connection.
    bool IsNetworkError() const;
    bool IsHttpError() const;
    // 0 when there was no reply.
    long ResponseCode() const;
    // Empty when the token could not be renewed.
    const std::string& Text() const;
    // Empty on success.
    const std::string& Error() const;

private:
    struct State;
    static void Start(const std::shared_ptr<State>& s);
    static void Replied(const std::shared_ptr<State>& s);

    std::shared_ptr<State> m_State;
};
