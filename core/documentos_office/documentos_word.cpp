// Word documents: simple Markdown to paragraphs, and exact replacements
// that keep the run formatting where each replaced text began.
#include "core/documentos_office/documentos_office.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

constexpr const char* kNsWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Which of our styles the document has; without one its look is made by hand.
struct EstilosDoWord {
  bool titulo = true;
  bool titulo1 = true;
  bool titulo2 = true;
  bool lista = true;
};

std::string wordParagrafo(std::string_view ns, std::string_view pPr, std::string_view rPr, std::string_view texto) {
  const std::string w(ns);
  std::string r = "<" + w + "p>";
  if (!pPr.empty()) r += "<" + w + "pPr>" + std::string(pPr) + "</" + w + "pPr>";
  r += "<" + w + "r>";
  if (!rPr.empty()) r += "<" + w + "rPr>" + std::string(rPr) + "</" + w + "rPr>";
  return r + "<" + w + "t xml:space=\"preserve\">" + ooxml::escapar(texto) + "</" + w + "t></" + w + "r></" + w + "p>";
}

// The paragraphs of the text, one a line, with the element prefix `ns`
// ("w:"): "# ", "## " and "### " open a title and two heading levels, "- "
// and "* " a list item; a blank line is an empty paragraph.
std::string wordBlocos(const std::string& conteudo, std::string_view ns, const EstilosDoWord& estilos) {
  const std::string w(ns);
  auto estilo = [&](const char* id) { return "<" + w + "pStyle " + w + "val=\"" + id + "\"/>"; };
  auto aMao = [&](int tamanho) { return "<" + w + "b/><" + w + "sz " + w + "val=\"" + std::to_string(tamanho) + "\"/>"; };
  std::string r;
  std::string texto = conteudo;
  for (std::size_t i = texto.find("\r\n"); i != std::string::npos; i = texto.find("\r\n", i)) texto.erase(i, 1);
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = texto.find('\n', inicio);
    const std::string linha = base::aparar(texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (linha.empty()) {
      r += "<" + w + "p/>";
    } else if (linha.starts_with("### ")) {
      r += wordParagrafo(ns, estilos.titulo2 ? estilo("Heading2") : "", estilos.titulo2 ? "" : aMao(26), linha.substr(4));
    } else if (linha.starts_with("## ")) {
      r += wordParagrafo(ns, estilos.titulo1 ? estilo("Heading1") : "", estilos.titulo1 ? "" : aMao(30), linha.substr(3));
    } else if (linha.starts_with("# ")) {
      r += wordParagrafo(ns, estilos.titulo ? estilo("Title") : "", estilos.titulo ? "" : aMao(40), linha.substr(2));
    } else if ((linha[0] == '-' || linha[0] == '*') && linha.size() > 1 && (linha[1] == ' ' || linha[1] == '\t')) {
      const std::string item = "• " + base::aparar(linha.substr(1));
      r += wordParagrafo(ns,
                         estilos.lista ? estilo("ListParagraph")
                                       : "<" + w + "ind " + w + "left=\"720\" " + w + "hanging=\"360\"/>",
                         "", item);
    } else {
      r += wordParagrafo(ns, "", "", linha);
    }
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return r;
}

const char* kEstilosDoWord =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Aptos\" w:hAnsi=\"Aptos\"/>"
    "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"300\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"203864\"/><w:sz w:val=\"40\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"280\" w:after=\"120\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"2F5597\"/><w:sz w:val=\"30\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"220\" w:after=\"80\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"4472C4\"/><w:sz w:val=\"26\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:style>"
    "</w:styles>";

// The styles part of the document, from its relationships.
std::string wordParteDeEstilos(const ooxml::Pacote& pacote, const std::string& documento) {
  const std::string rels = ooxml::relacoesDe(documento);
  if (!pacote.tem(rels)) return {};
  pugi::xml_document d;
  ooxml::lerXml(d, pacote.parte(rels), rels);
  for (pugi::xml_node r = ooxml::filho(d.document_element(), "Relationship"); r; r = r.next_sibling())
    if (std::string_view(r.attribute("Type").value()).ends_with("/styles"))
      return ooxml::alvoRelativo(documento, r.attribute("Target").value());
  return {};
}

EstilosDoWord wordEstilosDe(const ooxml::Pacote& pacote, const std::string& documento) {
  EstilosDoWord e{false, false, false, false};
  const std::string parte = wordParteDeEstilos(pacote, documento);
  if (parte.empty() || !pacote.tem(parte)) return e;
  pugi::xml_document d;
  ooxml::lerXml(d, pacote.parte(parte), parte);
  e.titulo = e.titulo1 = e.titulo2 = false;
  for (pugi::xml_node s = d.document_element().first_child(); s; s = s.next_sibling()) {
    if (ooxml::nomeLocal(s) != "style") continue;
    std::string id;
    for (auto a : s.attributes())
      if (std::string_view(a.name()).ends_with("styleId")) id = a.value();
    e.titulo = e.titulo || id == "Title";
    e.titulo1 = e.titulo1 || id == "Heading1";
    e.titulo2 = e.titulo2 || id == "Heading2";
    e.lista = e.lista || id == "ListParagraph";
  }
  return e;
}

} // namespace

std::string DocumentosOffice::criarWord(const std::string& conteudo, const std::string& titulo) {
  if (base::aparar(conteudo).empty()) throw std::runtime_error("O conteúdo do documento está vazio.");
  const std::string corpo = wordBlocos(conteudo, "w:", EstilosDoWord{});
  const std::string cab = ooxml::kCabecalhoXml;
  ooxml::Pacote p;
  p.por("[Content_Types].xml",
        cab + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "<Override PartName=\"/word/styles.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
              "<Override PartName=\"/docProps/core.xml\" "
              "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
              "<Override PartName=\"/docProps/app.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
              "</Types>");
  p.por("_rels/.rels",
        cab + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/>"
              "<Relationship Id=\"rId2\" "
              "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
              "Target=\"docProps/core.xml\"/>"
              "<Relationship Id=\"rId3\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
              "Target=\"docProps/app.xml\"/>"
              "</Relationships>");
  p.por("word/document.xml",
        cab + "<w:document xmlns:w=\"" + kNsWord +
            "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" + corpo +
            "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
            "</w:body></w:document>");
  p.por("word/_rels/document.xml.rels",
        cab + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
              "Target=\"styles.xml\"/>"
              "</Relationships>");
  p.por("word/styles.xml", cab + kEstilosDoWord);
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(titulo));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo("Microsoft Office Word"));
  return p.gravar();
}

std::string DocumentosOffice::editarWord(const std::string& bytes, const nlohmann::ordered_json& substituicoes,
                                         const std::string& acrescentar) {
  ooxml::validarOriginal(bytes, "documento");
  const bool temTrocas = substituicoes.is_array() && !substituicoes.empty();
  const bool temAcrescimo = !base::aparar(acrescentar).empty();
  if (!temTrocas && !temAcrescimo)
    throw std::runtime_error("Informe uma substituição ou um conteúdo para acrescentar.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  const std::string documento = ooxml::parteRaiz(pacote, "word/document.xml");
  if (!pacote.tem(documento)) throw std::runtime_error("DOCX sem document.xml.");
  pugi::xml_document d;
  ooxml::lerXmlEstrito(d, pacote.parte(documento), documento);
  pugi::xml_node corpo = ooxml::filho(d.document_element(), "body");
  if (!corpo) throw std::runtime_error("DOCX sem document.xml.");

  // The parser decodes character references, so "&#169;" is matched as the
  // sign it stands for and written back as that sign.
  if (temTrocas)
    for (const auto& s : substituicoes) ooxml::substituirUnico(corpo, s, true);

  if (temAcrescimo) {
    const std::string ns(ooxml::prefixoDe(corpo));
    pugi::xml_document novos;
    const std::string fragmento = "<raiz>" + wordBlocos(acrescentar, ns, wordEstilosDe(pacote, documento)) + "</raiz>";
    ooxml::lerXml(novos, fragmento, documento);
    // The body's own section properties close it; those inside a paragraph's
    // properties end an earlier section and stay where they are.
    pugi::xml_node secao;
    for (pugi::xml_node f = corpo.last_child(); f; f = f.previous_sibling()) {
      if (f.type() != pugi::node_element) continue;
      if (ooxml::nomeLocal(f) == "sectPr") secao = f;
      break;
    }
    for (pugi::xml_node p = novos.document_element().first_child(); p; p = p.next_sibling()) {
      if (secao) {
        corpo.insert_copy_before(p, secao);
      } else {
        corpo.append_copy(p);
      }
    }
  }
  pacote.por(documento, ooxml::gravarXml(d));
  return pacote.gravar();
}

} // namespace zerezi
