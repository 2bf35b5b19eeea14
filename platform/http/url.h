#pragma once
// Small URL helpers: escaping a query value and telling which server a URL goes to.
#include <string>
#include <string_view>

namespace http {

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), so an id
// appended after "?FBID=" can never add a parameter or end the query.
std::string EscapeQueryValue(std::string_view value);

// "scheme://host[:port]" in lower case with the default port dropped, or "" when the URL
// is not an absolute http(s) URL. Userinfo is skipped, so "http://a@b/" is host "b".
std::string Origin(std::string_view url);

// The URL without its query and fragment: what may be written to a log.
std::string WithoutQuery(std::string_view url);

// The path and query of an absolute URL ("/" when the path is empty), or "" when the URL
// is not absolute.
std::string PathAndQuery(std::string_view url);

}  // namespace http
