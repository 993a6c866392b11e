#pragma once
// What the office writers share: XML parts read and written with pugixml,
// names compared without their namespace prefix, texts made safe for XML,
// and replacement of a text that may run across several runs of a paragraph.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include <pugixml.hpp>

#include "core/documentos_office/pacote_ooxml.hpp"

namespace zerezi::ooxml {

inline constexpr const char* kCabecalhoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Throws a text for the model naming the part when it is not XML.
void lerXml(pugi::xml_document& doc, const std::string& texto, const std::string& parte);
std::string gravarXml(const pugi::xml_document& doc);

// The element's name without its prefix ("w:t" → "t").
std::string_view nomeLocal(const pugi::xml_node& no);
std::string_view prefixoDe(const pugi::xml_node& no);
// The first child element with that local name, or an empty node.
pugi::xml_node filho(const pugi::xml_node& pai, std::string_view local);
// A new child named with the parent's own prefix.
pugi::xml_node novoFilho(pugi::xml_node pai, std::string_view local);
pugi::xml_node novoFilhoAntes(pugi::xml_node pai, std::string_view local, const pugi::xml_node& antes);

// The text with what XML 1.0 cannot carry left out (control characters).
std::string textoParaXml(std::string_view texto);
// The text escaped for an element's content or an attribute value.
std::string escapar(std::string_view texto);

// The part a package's relationship of this type points at from the root
// ("officeDocument"); `padrao` when the relationships do not say.
std::string parteRaiz(const Pacote& pacote, const std::string& padrao);
// A relationship target resolved against the folder of the part that holds it.
std::string alvoRelativo(const std::string& parteDeOrigem, const std::string& alvo);
// The relationships part of a part ("xl/workbook.xml" → "xl/_rels/workbook.xml.rels").
std::string relacoesDe(const std::string& parte);

// The document properties (title, dates) and the application part; the
// slide count only for presentations.
std::string propriedadesDoNucleo(std::string_view titulo);
std::string propriedadesDoAplicativo(std::string_view aplicativo, std::optional<int> slides = std::nullopt);

// Refuses a file to edit that is empty or over 20 MB; `nome` is the noun
// of the message ("documento").
void validarOriginal(const std::string& bytes, std::string_view nome);
// lerXml, for a part that must be valid UTF-8 as it stands.
void lerXmlEstrito(pugi::xml_document& doc, const std::string& texto, const std::string& parte);

// How many times `antigo` occurs in the paragraphs under `raiz` (elements of
// local name "p"; their text is that of the "t" elements inside runs), each
// paragraph on its own and without overlap.
int contarNosParagrafos(const pugi::xml_node& raiz, std::string_view antigo);
// Replaces every occurrence; the text goes into the run where it began, so
// that run's formatting holds. `preservarEspacos` marks changed texts with
// xml:space="preserve" (Word needs it; DrawingML keeps spaces anyway).
int trocarNosParagrafos(pugi::xml_node raiz, std::string_view antigo, std::string_view novo, bool preservarEspacos);
// One replacement {antigo, novo} that must find its text exactly once in
// the paragraphs under `raiz`; throws a text for the model otherwise.
void substituirUnico(pugi::xml_node raiz, const nlohmann::ordered_json& substituicao, bool preservarEspacos);

} // namespace zerezi::ooxml
