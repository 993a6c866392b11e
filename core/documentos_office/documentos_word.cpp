// Word documents: simple Markdown to paragraphs, and exact replacements
// that keep the run formatting where each replaced text began.
#include "core/documentos_office/documentos_office.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

constexpr const char* kNsWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Which of our styles the document has; without one its look is made by hand.
struct EstilosDoWord {
  bool titulos = true;
  bool lista = true;
};

std::string wordRuns(std::string_view texto, std::string_view ns, std::string_view rPrExtra) {
  std::string r;
  bool negrito = false;
  std::size_t i = 0;
  while (i <= texto.size()) {
    std::size_t fim = texto.find("**", i);
    // An opening "**" with no closing one is text.
    if (fim != std::string_view::npos && !negrito && texto.find("**", fim + 2) == std::string_view::npos)
      fim = std::string_view::npos;
    const std::string_view pedaco = texto.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i);
    if (!pedaco.empty()) {
      std::string rPr = std::string(rPrExtra);
      if (negrito) rPr = "<" + std::string(ns) + "b/>" + rPr;
      r += "<" + std::string(ns) + "r>";
      if (!rPr.empty()) r += "<" + std::string(ns) + "rPr>" + rPr + "</" + std::string(ns) + "rPr>";
      r += "<" + std::string(ns) + "t xml:space=\"preserve\">" + ooxml::escapar(pedaco) + "</" + std::string(ns) +
           "t></" + std::string(ns) + "r>";
    }
    if (fim == std::string_view::npos) break;
    negrito = !negrito;
    i = fim + 2;
  }
  return r;
}

std::string wordParagrafo(std::string_view ns, std::string_view pPr, std::string_view runs) {
  std::string r = "<" + std::string(ns) + "p>";
  if (!pPr.empty()) r += "<" + std::string(ns) + "pPr>" + std::string(pPr) + "</" + std::string(ns) + "pPr>";
  return r + std::string(runs) + "</" + std::string(ns) + "p>";
}

// The paragraphs of simple Markdown, with the element prefix `ns` ("w:").
std::string wordDoMarkdown(const std::string& conteudo, std::string_view ns, const EstilosDoWord& estilos) {
  std::string r;
  std::stringstream s(conteudo);
  const std::string w(ns);
  for (std::string linha; std::getline(s, linha);) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const std::string aparada = base::aparar(linha);
    if (aparada.empty()) continue;
    int nivel = 0;
    while (nivel < static_cast<int>(aparada.size()) && aparada[nivel] == '#') ++nivel;
    if (nivel >= 1 && nivel <= 6 && nivel < static_cast<int>(aparada.size()) && aparada[nivel] == ' ') {
      const int n = std::min(nivel, 3);
      const std::string texto = base::aparar(aparada.substr(nivel + 1));
      if (estilos.titulos) {
        r += wordParagrafo(ns, "<" + w + "pStyle " + w + "val=\"Heading" + std::to_string(n) + "\"/>",
                           wordRuns(texto, ns, ""));
      } else {
        const int tamanho = n == 1 ? 32 : n == 2 ? 28 : 24;
        r += wordParagrafo(ns, "", wordRuns(texto, ns, "<" + w + "b/><" + w + "sz " + w + "val=\"" +
                                                           std::to_string(tamanho) + "\"/>"));
      }
      continue;
    }
    if (aparada.size() > 2 && (aparada[0] == '-' || aparada[0] == '*' || aparada[0] == '+') && aparada[1] == ' ') {
      const std::string texto = base::aparar(aparada.substr(2));
      if (estilos.lista) {
        r += wordParagrafo(ns, "<" + w + "pStyle " + w + "val=\"ListBullet\"/>", wordRuns(texto, ns, ""));
      } else {
        r += wordParagrafo(ns, "<" + w + "ind " + w + "left=\"720\" " + w + "hanging=\"360\"/>",
                           wordRuns("• " + texto, ns, ""));
      }
      continue;
    }
    r += wordParagrafo(ns, "", wordRuns(aparada, ns, ""));
  }
  return r;
}

const char* kEstilosDoWord =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>"
    "<w:sz w:val=\"22\"/><w:lang w:val=\"pt-BR\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"360\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"80\"/>"
    "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading3\"><w:name w:val=\"heading 3\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"200\" w:after=\"60\"/>"
    "<w:outlineLvl w:val=\"2\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListBullet\"><w:name w:val=\"List Bullet\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr>"
    "<w:spacing w:after=\"60\"/></w:pPr></w:style>"
    "</w:styles>";

const char* kNumeracaoDoWord =
    "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"•\"/>"
    "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";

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
  EstilosDoWord e{false, false};
  const std::string parte = wordParteDeEstilos(pacote, documento);
  if (parte.empty() || !pacote.tem(parte)) return e;
  pugi::xml_document d;
  ooxml::lerXml(d, pacote.parte(parte), parte);
  bool h1 = false, h2 = false, h3 = false;
  for (pugi::xml_node s = d.document_element().first_child(); s; s = s.next_sibling()) {
    if (ooxml::nomeLocal(s) != "style") continue;
    std::string id;
    for (auto a : s.attributes())
      if (std::string_view(a.name()).ends_with("styleId")) id = a.value();
    h1 = h1 || id == "Heading1";
    h2 = h2 || id == "Heading2";
    h3 = h3 || id == "Heading3";
    e.lista = e.lista || id == "ListBullet";
  }
  e.titulos = h1 && h2 && h3;
  return e;
}

} // namespace

std::string DocumentosOffice::criarWord(const std::string& conteudo, const std::string& titulo) {
  if (base::aparar(conteudo).empty()) throw std::runtime_error("O documento precisa de algum conteúdo.");
  const std::string corpo = wordDoMarkdown(conteudo, "w:", EstilosDoWord{});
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
              "<Override PartName=\"/word/numbering.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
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
              "<Relationship Id=\"rId2\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
              "Target=\"numbering.xml\"/>"
              "</Relationships>");
  p.por("word/styles.xml", cab + kEstilosDoWord);
  p.por("word/numbering.xml", cab + kNumeracaoDoWord);
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(titulo));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo());
  return p.gravar();
}

std::string DocumentosOffice::editarWord(const std::string& bytes, const nlohmann::ordered_json& substituicoes,
                                         const std::string& acrescentar) {
  const bool temTrocas = substituicoes.is_array() && !substituicoes.empty();
  const bool temAcrescimo = !base::aparar(acrescentar).empty();
  if (!temTrocas && !temAcrescimo)
    throw std::runtime_error("Nada para mudar: mande substituicoes ou um texto em acrescentar.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  const std::string documento = ooxml::parteRaiz(pacote, "word/document.xml");
  if (!pacote.tem(documento)) throw std::runtime_error("O arquivo não é um documento Word (.docx).");
  pugi::xml_document d;
  ooxml::lerXml(d, pacote.parte(documento), documento);
  pugi::xml_node corpo = ooxml::filho(d.document_element(), "body");
  if (!corpo) throw std::runtime_error("O documento Word não tem corpo (body).");

  if (temTrocas) {
    for (const auto& s : substituicoes) {
      if (!s.is_object()) throw std::runtime_error("Cada substituição precisa ser um objeto.");
      const auto itAntigo = s.find("antigo");
      const std::string antigo = itAntigo != s.end() && itAntigo->is_string() ? itAntigo->get<std::string>() : "";
      if (antigo.empty()) throw std::runtime_error("Cada substituição precisa de um texto em antigo.");
      const auto itNovo = s.find("novo");
      const std::string novo = itNovo != s.end() && itNovo->is_string() ? itNovo->get<std::string>() : "";
      const int vezes = ooxml::contarNosParagrafos(corpo, antigo);
      if (vezes == 0) throw std::runtime_error("Texto não encontrado no documento: \"" + antigo + "\".");
      if (vezes > 1)
        throw std::runtime_error("O texto \"" + antigo + "\" aparece " + std::to_string(vezes) +
                                 " vezes no documento; mande um trecho maior, que seja único.");
      ooxml::trocarNosParagrafos(corpo, antigo, novo, true);
    }
  }

  if (temAcrescimo) {
    const std::string ns(ooxml::prefixoDe(corpo));
    pugi::xml_document novos;
    const std::string fragmento = "<raiz>" + wordDoMarkdown(acrescentar, ns, wordEstilosDe(pacote, documento)) + "</raiz>";
    ooxml::lerXml(novos, fragmento, documento);
    // The section properties close the body; new paragraphs go before them.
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
