/*
 * Gives a StoreError its three outward forms, each built by std::visit over the variant with one
 * lambda per alternative, joined by the Overloaded helper. display_text joins ids with ", " and
 * puts each problem on its own indented line. store_error_to_json builds an object with a "kind"
 * key. debug_text quotes every text through debug_quoted. The stream operator prints the display
 * form and GoogleTest's PrintTo prints the debug form.
 */
#include "store/store_error.h"

#include <ostream>

#include "store/json_text.h"

namespace quillmar::store {

namespace {

// Inherits the call operator of every lambda it is built from, so std::visit picks the lambda
// whose parameter matches the held alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets Overloaded{...} be written without naming the lambda types.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// {"a", "b"} with ", " gives "a, b"; an empty list gives "".
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += separator;
    out += parts[i];
  }
  return out;
}

// {"b", "a"} gives ["b", "a"] with each item quoted and escaped; an empty list gives [].
std::string debug_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    out += debug_quoted(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string display_text(const StoreError& error) {
  return std::visit(Overloaded{
                        [](const StoreError::Duplicate& e) {
                          // With no ids the text ends in ": ", as the test expects.
                          return "既にある id のイベントを追記しようとした: " + join(e.ids, ", ");
                        },
                        [](const StoreError::Broken& e) {
                          // The first problem also goes on a new line; each one is indented two
                          // spaces.
                          return "イベントの外枠が壊れている:\n  " + join(e.problems, "\n  ");
                        },
                        [](const StoreError::Failed& e) { return e.message; },
                    },
                    error.variant);
}

nlohmann::json store_error_to_json(const StoreError& error) {
  // nlohmann::json objects keep their keys sorted, which is the order the
  // page receives them in.
  return std::visit(Overloaded{
                        [](const StoreError::Duplicate& e) {
                          // The id vector converts to a JSON array of strings in its own order.
                          return nlohmann::json{{"kind", "duplicate"}, {"ids", e.ids}};
                        },
                        [](const StoreError::Broken& e) {
                          return nlohmann::json{{"kind", "broken"}, {"problems", e.problems}};
                        },
                        [](const StoreError::Failed& e) {
                          return nlohmann::json{{"kind", "failed"}, {"message", e.message}};
                        },
                    },
                    error.variant);
}

std::string debug_text(const StoreError& error) {
  return std::visit(Overloaded{
                        [](const StoreError::Duplicate& e) {
                          return "Duplicate { ids: " + debug_list(e.ids) + " }";
                        },
                        [](const StoreError::Broken& e) {
                          return "Broken { problems: " + debug_list(e.problems) + " }";
                        },
                        [](const StoreError::Failed& e) {
                          return "Failed { message: " + debug_quoted(e.message) + " }";
                        },
                    },
                    error.variant);
}

std::ostream& operator<<(std::ostream& out, const StoreError& error) {
  return out << display_text(error);
}

// GoogleTest looks this up by name, so assertion failures show the debug form rather than the
// display text.
void PrintTo(const StoreError& error, std::ostream* out) { *out << debug_text(error); }

}  // namespace quillmar::store
