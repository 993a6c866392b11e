#include "core/documentos_office/ooxml_privado.hpp"

#include <glib.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"

namespace zerezi::ooxml {
namespace {

struct EscritorDeTexto : pugi::xml_writer {
  std::string texto;
  void write(const void* dados, size_t tamanho) override { texto.append(static_cast<const char*>(dados), tamanho); }
};

bool ooxmlEhParagrafo(const pugi::xml_node& no) { return no.type() == pugi::node_element && nomeLocal(no) == "p"; }

// The texts of one paragraph in order, without those of paragraphs nested in
// it (a text box inside a run has its own).
void ooxmlTextosDoParagrafo(const pugi::xml_node& no, std::vector<pugi::xml_node>& textos) {
  for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling()) {
    if (f.type() != pugi::node_element || ooxmlEhParagrafo(f)) continue;
    const auto pai = nomeLocal(f.parent());
    if (nomeLocal(f) == "t" && (pai == "r" || pai == "fld")) {
      textos.push_back(f);
      continue;
    }
    ooxmlTextosDoParagrafo(f, textos);
  }
}

template <typename F>
void ooxmlCadaParagrafo(const pugi::xml_node& raiz, F&& f) {
  std::vector<pugi::xml_node> paragrafos;
  // A walk by hand: XPath cannot match local names without a namespace map.
  struct Caminhante : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* lista;
    bool for_each(pugi::xml_node& no) override {
      if (ooxmlEhParagrafo(no)) lista->push_back(no);
      return true;
    }
  } caminhante;
  caminhante.lista = &paragrafos;
  pugi::xml_node r = raiz;
  r.traverse(caminhante);
  if (ooxmlEhParagrafo(raiz)) paragrafos.insert(paragrafos.begin(), raiz);
  for (auto& p : paragrafos) f(p);
}

std::vector<std::size_t> ooxmlOcorrencias(const std::string& texto, std::string_view antigo) {
  std::vector<std::size_t> r;
  if (antigo.empty()) return r;
  for (std::size_t i = texto.find(antigo); i != std::string::npos; i = texto.find(antigo, i + antigo.size()))
    r.push_back(i);
  return r;
}

} // namespace

void lerXml(pugi::xml_document& doc, const std::string& texto, const std::string& parte) {
  const auto r = doc.load_buffer(texto.data(), texto.size(),
                                 pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata);
  if (!r) throw std::runtime_error("A parte " + parte + " do arquivo não é um XML válido (" + r.description() + ").");
}

std::string gravarXml(const pugi::xml_document& doc) {
  EscritorDeTexto e;
  doc.save(e, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(e.texto);
}

std::string_view nomeLocal(const pugi::xml_node& no) {
  std::string_view n = no.name();
  const auto i = n.find(':');
  return i == std::string_view::npos ? n : n.substr(i + 1);
}

std::string_view prefixoDe(const pugi::xml_node& no) {
  std::string_view n = no.name();
  const auto i = n.find(':');
  return i == std::string_view::npos ? std::string_view() : n.substr(0, i + 1);
}

pugi::xml_node filho(const pugi::xml_node& pai, std::string_view local) {
  for (pugi::xml_node f = pai.first_child(); f; f = f.next_sibling())
    if (f.type() == pugi::node_element && nomeLocal(f) == local) return f;
  return {};
}

pugi::xml_node novoFilho(pugi::xml_node pai, std::string_view local) {
  return pai.append_child((std::string(prefixoDe(pai)) + std::string(local)).c_str());
}

pugi::xml_node novoFilhoAntes(pugi::xml_node pai, std::string_view local, const pugi::xml_node& antes) {
  return pai.insert_child_before((std::string(prefixoDe(pai)) + std::string(local)).c_str(), antes);
}

std::string textoParaXml(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    // U+FFFE and U+FFFF are not characters XML allows either.
    if (c == 0xEF && i + 2 < texto.size() && static_cast<unsigned char>(texto[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(texto[i + 2]) == 0xBE || static_cast<unsigned char>(texto[i + 2]) == 0xBF)) {
      i += 2;
      continue;
    }
    r.push_back(static_cast<char>(c));
  }
  if (!g_utf8_validate(r.data(), static_cast<gssize>(r.size()), nullptr)) {
    gchar* valido = g_utf8_make_valid(r.data(), static_cast<gssize>(r.size()));
    r = valido;
    g_free(valido);
  }
  return r;
}

std::string escapar(std::string_view texto) {
  const std::string limpo = textoParaXml(texto);
  std::string r;
  r.reserve(limpo.size() + 16);
  for (char c : limpo) {
    switch (c) {
    case '&': r += "&amp;"; break;
    case '<': r += "&lt;"; break;
    case '>': r += "&gt;"; break;
    case '"': r += "&quot;"; break;
    case '\'': r += "&apos;"; break;
    case '\t': r += "&#9;"; break;
    case '\n': r += "&#10;"; break;
    case '\r': r += "&#13;"; break;
    default: r.push_back(c);
    }
  }
  return r;
}

std::string relacoesDe(const std::string& parte) {
  const auto barra = parte.rfind('/');
  const std::string pasta = barra == std::string::npos ? std::string() : parte.substr(0, barra + 1);
  const std::string nome = barra == std::string::npos ? parte : parte.substr(barra + 1);
  return pasta + "_rels/" + nome + ".rels";
}

std::string alvoRelativo(const std::string& parteDeOrigem, const std::string& alvo) {
  if (alvo.starts_with("/")) return alvo.substr(1);
  const auto barra = parteDeOrigem.rfind('/');
  std::vector<std::string> segmentos;
  if (barra != std::string::npos) {
    std::stringstream s(parteDeOrigem.substr(0, barra));
    for (std::string seg; std::getline(s, seg, '/');)
      if (!seg.empty()) segmentos.push_back(seg);
  }
  std::stringstream s(alvo);
  for (std::string seg; std::getline(s, seg, '/');) {
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!segmentos.empty()) segmentos.pop_back();
      continue;
    }
    segmentos.push_back(seg);
  }
  std::string r;
  for (const auto& seg : segmentos) r += (r.empty() ? "" : "/") + seg;
  return r;
}

std::string parteRaiz(const Pacote& pacote, const std::string& padrao) {
  if (!pacote.tem("_rels/.rels")) return padrao;
  pugi::xml_document rels;
  lerXml(rels, pacote.parte("_rels/.rels"), "_rels/.rels");
  for (pugi::xml_node r = filho(rels.document_element(), "Relationship"); r; r = r.next_sibling()) {
    const std::string_view tipo = r.attribute("Type").value();
    if (tipo.ends_with("/officeDocument")) {
      const std::string alvo = alvoRelativo("", r.attribute("Target").value());
      if (pacote.tem(alvo)) return alvo;
    }
  }
  return padrao;
}

std::string propriedadesDoNucleo(std::string_view titulo) {
  GDateTime* agora = g_date_time_new_now_utc();
  gchar* quando = g_date_time_format(agora, "%Y-%m-%dT%H:%M:%S");
  char milesimos[16];
  std::snprintf(milesimos, sizeof milesimos, ".%03dZ", g_date_time_get_microsecond(agora) / 1000);
  const std::string data = std::string(quando) + milesimos;
  g_free(quando);
  g_date_time_unref(agora);
  return std::string(kCabecalhoXml) +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:title>" +
         escapar(base::aparar(titulo)) + "</dc:title><dc:creator>Zerezi</dc:creator>" +
         "<cp:lastModifiedBy>Zerezi</cp:lastModifiedBy>" + "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + data +
         "</dcterms:created>" + "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + data +
         "</dcterms:modified></cp:coreProperties>";
}

std::string propriedadesDoAplicativo(std::string_view aplicativo, std::optional<int> slides) {
  std::string r = std::string(kCabecalhoXml) +
                  "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                  "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                  "<Application>" +
                  escapar(aplicativo) + "</Application><AppVersion>16.0000</AppVersion>";
  if (slides)
    r += "<PresentationFormat>Widescreen</PresentationFormat><Slides>" + std::to_string(*slides) +
         "</Slides><Notes>0</Notes><HiddenSlides>0</HiddenSlides>";
  return r + "</Properties>";
}

void validarOriginal(const std::string& bytes, std::string_view nome) {
  if (bytes.empty() || bytes.size() > kMaximoDoArquivo)
    throw std::runtime_error("O " + std::string(nome) + " está vazio ou passa de 20 MB.");
}

void lerXmlEstrito(pugi::xml_document& doc, const std::string& texto, const std::string& parte) {
  if (!base::utf8SemReparo(texto)) throw std::runtime_error("A parte " + parte + " do arquivo não é UTF-8 válido.");
  lerXml(doc, texto, parte);
}

void substituirUnico(pugi::xml_node raiz, const nlohmann::ordered_json& substituicao, bool preservarEspacos) {
  const std::string antigo = base::campo::formaDeTexto(substituicao, "antigo");
  const std::string novo = base::campo::formaDeTexto(substituicao, "novo");
  if (antigo.empty()) throw std::runtime_error("O texto antigo não pode ser vazio.");
  const int vezes = contarNosParagrafos(raiz, antigo);
  if (vezes == 0) throw std::runtime_error("Não achei o texto exato \"" + antigo + "\".");
  if (vezes > 1)
    throw std::runtime_error("O texto \"" + antigo + "\" aparece " + std::to_string(vezes) +
                             " vezes; envie mais contexto.");
  trocarNosParagrafos(raiz, antigo, novo, preservarEspacos);
}

int contarNosParagrafos(const pugi::xml_node& raiz, std::string_view antigo) {
  int total = 0;
  ooxmlCadaParagrafo(raiz, [&](const pugi::xml_node& p) {
    std::vector<pugi::xml_node> textos;
    ooxmlTextosDoParagrafo(p, textos);
    std::string junto;
    for (const auto& t : textos) junto += t.text().get();
    total += static_cast<int>(ooxmlOcorrencias(junto, antigo).size());
  });
  return total;
}

int trocarNosParagrafos(pugi::xml_node raiz, std::string_view antigo, std::string_view novo, bool preservarEspacos) {
  const std::string limpo = textoParaXml(novo);
  int total = 0;
  ooxmlCadaParagrafo(raiz, [&](const pugi::xml_node& p) {
    std::vector<pugi::xml_node> textos;
    ooxmlTextosDoParagrafo(p, textos);
    std::vector<std::string> partes;
    std::vector<std::size_t> inicios;
    std::string junto;
    for (const auto& t : textos) {
      inicios.push_back(junto.size());
      partes.emplace_back(t.text().get());
      junto += partes.back();
    }
    const auto achados = ooxmlOcorrencias(junto, antigo);
    // From the last, so the offsets of earlier ones still hold.
    for (auto it = achados.rbegin(); it != achados.rend(); ++it) {
      const std::size_t a = *it, b = *it + antigo.size();
      std::size_t i = 0, j = 0;
      for (std::size_t k = 0; k < textos.size(); ++k) {
        if (inicios[k] <= a && a < inicios[k] + partes[k].size()) i = k;
        if (inicios[k] < b && b <= inicios[k] + partes[k].size()) j = k;
      }
      if (i == j) {
        partes[i] = partes[i].substr(0, a - inicios[i]) + limpo + partes[i].substr(b - inicios[i]);
      } else {
        partes[i] = partes[i].substr(0, a - inicios[i]) + limpo;
        for (std::size_t k = i + 1; k < j; ++k) partes[k].clear();
        partes[j] = partes[j].substr(b - inicios[j]);
      }
    }
    if (achados.empty()) return;
    for (std::size_t k = 0; k < textos.size(); ++k) {
      if (partes[k] == textos[k].text().get()) continue;
      textos[k].text().set(partes[k].c_str());
      if (preservarEspacos && !textos[k].attribute("xml:space")) textos[k].append_attribute("xml:space") = "preserve";
    }
    total += static_cast<int>(achados.size());
  });
  return total;
}

} // namespace zerezi::ooxml
