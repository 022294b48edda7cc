#include "platform/foundation/Xml.h"

#include <algorithm>
#include <expat.h>
#include <memory>

namespace Xml {

namespace {

class TreeBuilder {
  public:
    TreeBuilder(XML_Parser parser, int maxDepth) : parser_(parser), maxDepth_(maxDepth) {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetEntityDeclHandler(parser, onEntityDeclaration);
        XML_SetSkippedEntityHandler(parser, onSkippedEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ParseResult parse(std::string_view bytes) {
        constexpr std::size_t kPiece = 1 << 20; // expat takes int lengths
        do {
            std::size_t size = std::min(bytes.size(), kPiece);
            bool last = size == bytes.size();
            if (XML_Parse(parser_, bytes.data(), int(size), last) != XML_STATUS_OK) {
                if (refusal_.empty())
                    refusal_ = std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + " at line " +
                               std::to_string(XML_GetCurrentLineNumber(parser_));
                return {std::nullopt, refusal_};
            }
            bytes.remove_prefix(size);
        } while (!bytes.empty());
        return {std::move(root_), {}};
    }

  private:
    static TreeBuilder& self(void* user) { return *static_cast<TreeBuilder*>(user); }

    void refuse(std::string why) {
        if (refusal_.empty()) refusal_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**) {
        TreeBuilder& builder = self(user);
        if (int(builder.open_.size()) >= builder.maxDepth_)
            return builder.refuse("elements nested too deeply");
        // Only the innermost open element gains children, so the pointers to its ancestors stay valid.
        Element* element;
        if (builder.open_.empty()) {
            builder.root_ = Element{name, {}, {}};
            element = &*builder.root_;
        } else {
            element = &builder.open_.back()->children.emplace_back(Element{name, {}, {}});
        }
        builder.open_.push_back(element);
    }

    static void XMLCALL onEnd(void* user, const XML_Char*) { self(user).open_.pop_back(); }

    static void XMLCALL onText(void* user, const XML_Char* text, int length) {
        TreeBuilder& builder = self(user);
        if (!builder.open_.empty()) builder.open_.back()->text.append(text, std::size_t(length));
    }

    static void XMLCALL onEntityDeclaration(void* user, const XML_Char* name, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        self(user).refuse(std::string("entity declarations are not allowed (") + name + ")");
    }

    static void XMLCALL onSkippedEntity(void* user, const XML_Char* name, int) {
        self(user).refuse(std::string("unknown entity &") + name + ";");
    }

    XML_Parser parser_;
    int maxDepth_;
    std::optional<Element> root_;
    std::vector<Element*> open_;
    std::string refusal_;
};

} // namespace

const Element* Element::child(std::string_view childName) const {
    auto found = std::find_if(children.begin(), children.end(),
                              [&](const Element& element) { return element.name == childName; });
    return found == children.end() ? nullptr : &*found;
}

ParseResult parse(std::string_view bytes, int maxDepth) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) return {std::nullopt, "out of memory"};
    return TreeBuilder(parser.get(), maxDepth).parse(bytes);
}

} // namespace Xml
