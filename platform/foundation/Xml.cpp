/*
 * Feeds a document to expat and grows an Element tree from the callbacks, within limits on nesting
 * and memory. The free parse() creates the parser and a TreeBuilder around it; the builder
 * registers itself as user data, which is how the static callbacks get back to it. They share a
 * stack of open elements, a running byte count and the first reason for refusal, which is returned
 * in place of the tree.
 */
#include "platform/foundation/Xml.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <memory>

namespace Xml {

namespace {

class TreeBuilder {
  public:
    TreeBuilder(XML_Parser parser, int maxDepth, std::size_t maxBytes)
        : parser_(parser), maxDepth_(maxDepth), maxBytes_(maxBytes) {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetEntityDeclHandler(parser, onEntityDeclaration);
        // When a document names an external DTD that is not read, expat skips undeclared entities
        // instead of reporting an error; this handler turns the skip into a refusal.
        XML_SetSkippedEntityHandler(parser, onSkippedEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ParseResult parse(std::string_view bytes) {
        constexpr std::size_t kPiece = 1 << 20; // expat takes int lengths
        // The body runs at least once, so an empty document still reaches expat as a final piece
        // and gets its error.
        do {
            std::size_t size = std::min(bytes.size(), kPiece);
            bool last = size == bytes.size();
            if (XML_Parse(parser_, bytes.data(), int(size), last) != XML_STATUS_OK) {
                // A reason set by a callback wins, because after XML_StopParser expat itself would
                // only report an aborted parse.
                if (refusal_.empty())
                    refusal_ = std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + " at line " +
                               std::to_string(XML_GetCurrentLineNumber(parser_));
                return {std::nullopt, refusal_, 0, tooLarge_};
            }
            bytes.remove_prefix(size);
        } while (!bytes.empty());
        return {std::move(root_), {}, bytes_};
    }

  private:
    static TreeBuilder& self(void* user) { return *static_cast<TreeBuilder*>(user); }

    void refuse(std::string why) {
        // The first reason is kept, since some callbacks can still arrive after the stop.
        // XML_FALSE makes the stop final rather than resumable.
        if (refusal_.empty()) refusal_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }

    // False, having refused the document, when the tree would take more than it may.
    bool take(std::size_t bytes) {
        // bytes_ never exceeds maxBytes_, so this subtraction cannot wrap, whereas bytes_ + bytes
        // could.
        if (bytes > maxBytes_ - bytes_) {
            tooLarge_ = true;
            refuse("the document takes more memory than it may");
            return false;
        }
        bytes_ += bytes;
        return true;
    }

    static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**) {
        TreeBuilder& builder = self(user);
        // open_ holds only the ancestors here: with a limit of 1 the root passes at size 0 and its
        // child is refused at size 1.
        if (int(builder.open_.size()) >= builder.maxDepth_)
            return builder.refuse("elements nested too deeply");
        if (!builder.take(std::strlen(name))) return;
        // Only the innermost open element gains children, so the pointers to its ancestors stay valid.
        Element* element;
        if (builder.open_.empty()) {
            if (!builder.take(sizeof(Element))) return;
            builder.root_ = Element{name, {}, {}};
            element = &*builder.root_;
        } else {
            // Grown here, so that the room is counted before it is taken.
            std::vector<Element>& siblings = builder.open_.back()->children;
            if (siblings.size() == siblings.capacity()) {
                // Room goes 4, 8, 16 and so on, and only the growth is charged: going from 4 to 8
                // counts four more elements.
                const std::size_t room = std::max<std::size_t>(4, 2 * siblings.capacity());
                if (!builder.take((room - siblings.capacity()) * sizeof(Element))) return;
                siblings.reserve(room);
            }
            element = &siblings.emplace_back(Element{name, {}, {}});
        }
        builder.open_.push_back(element);
    }

    // Also called for an empty element whose start was refused, as the parse stops.
    static void XMLCALL onEnd(void* user, const XML_Char*) {
        if (!self(user).open_.empty()) self(user).open_.pop_back();
    }

    static void XMLCALL onText(void* user, const XML_Char* text, int length) {
        TreeBuilder& builder = self(user);
        // Expat may deliver one text in several pieces, so they are appended; text before and
        // after a child element ends up joined in the parent.
        if (!builder.open_.empty() && builder.take(std::size_t(length)))
            builder.open_.back()->text.append(text, std::size_t(length));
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
    std::size_t maxBytes_, bytes_ = 0;
    bool tooLarge_ = false;
    std::optional<Element> root_;
    // The path from the root to the innermost open element, pointing into the tree under root_.
    std::vector<Element*> open_;
    std::string refusal_;
};

} // namespace

const Element* Element::child(std::string_view childName) const {
    auto found = std::find_if(children.begin(), children.end(),
                              [&](const Element& element) { return element.name == childName; });
    return found == children.end() ? nullptr : &*found;
}

ParseResult parse(std::string_view bytes, int maxDepth, std::size_t maxBytes) {
    // Frees the parser on every return; the builder only borrows it and is destroyed first.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) return {std::nullopt, "out of memory"};
    return TreeBuilder(parser.get(), maxDepth, maxBytes).parse(bytes);
}

} // namespace Xml
