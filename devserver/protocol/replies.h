// The frames one request answers with, built from UTF-8 texts: converted to
// GBK and framed as the client reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vd::devserver {

// A whole text frame of the GBK form of the text; empty when it has none.
std::string textFrame(std::string_view utf8);
// A whole field-array frame; empty when an element has no GBK form.
std::string fieldsFrame(const std::vector<std::string>& utf8Elements);

class Replies {
public:
    void text(std::string_view utf8);
    void fields(const std::vector<std::string>& utf8Elements);

    // The frames so far, in order; taking them empties the list.
    std::vector<std::string> take();
    bool empty() const { return frames_.empty(); }

private:
    void add(std::string frame);
    std::vector<std::string> frames_;
};

}  // namespace vd::devserver
