#include "ui/mensagem/codigo/tema_de_codigo.hpp"

#include <glib.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace zerezi {
namespace {

struct Linha {
  const char* classe;
  EstiloDeCodigo estilo;
};

EstiloDeCodigo cor(std::uint32_t c) { return {.cor = c}; }
EstiloDeCodigo corEPeso(std::uint32_t c, int peso) { return {.cor = c, .peso = peso}; }
EstiloDeCodigo corItalica(std::uint32_t c) { return {.cor = c, .italico = true}; }

// The published dark base style (one dark, as the highlighting style set
// publishes it).
const Linha kBaseEscura[] = {
    {"root", {.cor = 0xABB2BF, .fundo = 0x282C34}},
    {"comment", corItalica(0x5C6370)},
    {"quote", corItalica(0x5C6370)},
    {"doctag", cor(0xC678DD)},
    {"keyword", cor(0xC678DD)},
    {"formula", cor(0xC678DD)},
    {"section", cor(0xE06C75)},
    {"name", cor(0xE06C75)},
    {"selector-tag", cor(0xE06C75)},
    {"deletion", cor(0xE06C75)},
    {"subst", cor(0xE06C75)},
    {"literal", cor(0x56B6C2)},
    {"string", cor(0x98C379)},
    {"regexp", cor(0x98C379)},
    {"addition", cor(0x98C379)},
    {"attribute", cor(0x98C379)},
    {"meta-string", cor(0x98C379)},
    {"built_in", cor(0xE6C07B)},
    {"class", cor(0xE6C07B)},
    {"attr", cor(0xD19A66)},
    {"variable", cor(0xD19A66)},
    {"template-variable", cor(0xD19A66)},
    {"type", cor(0xD19A66)},
    {"selector-class", cor(0xD19A66)},
    {"selector-attr", cor(0xD19A66)},
    {"selector-pseudo", cor(0xD19A66)},
    {"number", cor(0xD19A66)},
    {"symbol", cor(0x61AEEE)},
    {"bullet", cor(0x61AEEE)},
    {"link", cor(0x61AEEE)},
    {"meta", cor(0x61AEEE)},
    {"selector-id", cor(0x61AEEE)},
    {"title", cor(0x61AEEE)},
    {"emphasis", {.italico = true}},
    {"strong", {.peso = 700}},
};

// The published light base style of the same set.
const Linha kBaseClara[] = {
    {"root", {.cor = 0x333333, .fundo = 0xF8F8F8}},
    {"comment", corItalica(0x999988)},
    {"quote", corItalica(0x999988)},
    {"keyword", corEPeso(0x333333, 700)},
    {"selector-tag", corEPeso(0x333333, 700)},
    {"subst", corEPeso(0x333333, 400)},
    {"number", cor(0x008080)},
    {"literal", cor(0x008080)},
    {"variable", cor(0x008080)},
    {"template-variable", cor(0x008080)},
    {"string", cor(0xDD1144)},
    {"doctag", cor(0xDD1144)},
    {"title", corEPeso(0x990000, 700)},
    {"section", corEPeso(0x990000, 700)},
    {"selector-id", corEPeso(0x990000, 700)},
    {"type", corEPeso(0x445588, 700)},
    {"tag", corEPeso(0x000080, 400)},
    {"name", corEPeso(0x000080, 400)},
    {"attribute", corEPeso(0x000080, 400)},
    {"regexp", cor(0x009926)},
    {"link", cor(0x009926)},
    {"symbol", cor(0x990073)},
    {"bullet", cor(0x990073)},
    {"built_in", cor(0x0086B3)},
    {"builtin-name", cor(0x0086B3)},
    {"meta", corEPeso(0x999999, 700)},
    {"deletion", {.fundo = 0xFFDDDD}},
    {"addition", {.fundo = 0xEEFFEE}},
    {"emphasis", {.italico = true}},
    {"strong", {.peso = 700}},
};

// Our entries, each replacing the base's whole: {class, dark, light}.
struct Troca {
  const char* classe;
  EstiloDeCodigo escuro;
  EstiloDeCodigo claro;
};
const Troca kTrocas[] = {
    {"root", {.cor = 0xD7DAE0, .fundo = 0x17191F}, {.cor = 0x24292F, .fundo = 0xFBFCFE}},
    {"comment", corItalica(0x7F8C8D), corItalica(0x6E7781)},
    {"quote", corItalica(0x7F8C8D), corItalica(0x6E7781)},
    {"keyword", corEPeso(0xC792EA, 600), corEPeso(0xCF222E, 600)},
    {"tag", cor(0x89DDFF), cor(0x0550AE)},
    {"name", cor(0x82AAFF), cor(0x0550AE)},
    {"attr", cor(0xFFCB6B), cor(0x953800)},
    {"attribute", cor(0xFFCB6B), cor(0x953800)},
    {"string", cor(0xC3E88D), cor(0x0A3069)},
    {"number", cor(0xF78C6C), cor(0x8250DF)},
    {"literal", cor(0xF78C6C), cor(0x8250DF)},
    {"title", cor(0x82AAFF), cor(0x8250DF)},
    {"built_in", cor(0x89DDFF), cor(0x0550AE)},
    {"meta", cor(0xB2CCD6), cor(0x57606A)},
};

TemaDeCodigo montarTemaCodigoZerezi(Brilho brilho) {
  TemaDeCodigo tema;
  const bool escuro = brilho == Brilho::escuro;
  if (escuro)
    for (const Linha& l : kBaseEscura) tema[l.classe] = l.estilo;
  else
    for (const Linha& l : kBaseClara) tema[l.classe] = l.estilo;
  for (const Troca& t : kTrocas) tema[t.classe] = escuro ? t.escuro : t.claro;
  return tema;
}

std::string escaparXml(const std::string& texto) {
  gchar* e = g_markup_escape_text(texto.c_str(), -1);
  std::string r = e;
  g_free(e);
  return r;
}

} // namespace

EstiloDeCodigo EstiloDeCodigo::mesclado(const EstiloDeCodigo& outro) const {
  EstiloDeCodigo r = *this;
  if (outro.cor) r.cor = outro.cor;
  if (outro.fundo) r.fundo = outro.fundo;
  if (outro.peso) r.peso = outro.peso;
  if (outro.italico) r.italico = outro.italico;
  return r;
}

const TemaDeCodigo& temaCodigoZerezi(Brilho brilho) {
  static std::map<Brilho, TemaDeCodigo> _temasProntos;
  auto it = _temasProntos.find(brilho);
  if (it == _temasProntos.end()) it = _temasProntos.emplace(brilho, montarTemaCodigoZerezi(brilho)).first;
  return it->second;
}

EstiloDeCodigo estiloDasClasses(std::string_view classes, const TemaDeCodigo& tema) {
  EstiloDeCodigo estilo;
  std::size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && g_ascii_isspace(classes[i])) ++i;
    std::size_t fim = i;
    while (fim < classes.size() && !g_ascii_isspace(classes[fim])) ++fim;
    if (fim > i) {
      auto it = tema.find(classes.substr(i, fim - i));
      if (it != tema.end()) estilo = estilo.mesclado(it->second);
    }
    i = fim;
  }
  return estilo;
}

const std::map<std::string, std::string>& classesDosEstilosDoRealce() {
  // The default styles every grammar maps to, and the few language styles
  // whose default would read wrong (markup names drawn as identifiers).
  static const std::map<std::string, std::string> mapa = {
      {"def:comment", "comment"},
      {"def:shebang", "meta"},
      {"def:doc-comment", "comment"},
      {"def:doc-comment-element", "doctag"},
      {"def:note", "doctag"},
      {"def:constant", "literal"},
      {"def:special-constant", "literal"},
      {"def:boolean", "literal"},
      {"def:character", "string"},
      {"def:string", "string"},
      {"def:special-char", "string subst"},
      {"def:number", "number"},
      {"def:floating-point", "number"},
      {"def:decimal", "number"},
      {"def:base-n-integer", "number"},
      {"def:complex", "number"},
      {"def:identifier", "variable"},
      {"def:function", "title function_"},
      {"def:builtin", "built_in"},
      {"def:statement", "keyword"},
      {"def:keyword", "keyword"},
      {"def:reserved", "keyword"},
      {"def:type", "type"},
      {"def:preprocessor", "meta"},
      {"def:emphasis", "emphasis"},
      {"def:strong-emphasis", "strong"},
      {"def:inline-code", "code"},
      {"def:preformatted-section", "code"},
      {"def:insertion", "addition"},
      {"def:deletion", "deletion"},
      {"def:link-text", "string"},
      {"def:link-symbol", "symbol"},
      {"def:link-destination", "link"},
      {"def:net-address", "link"},
      {"def:heading", "section"},
      {"def:list-marker", "bullet"},
      {"xml:element-name", "name"},
      {"xml:namespace", "name"},
      {"xml:attribute-name", "attr"},
      {"xml:attribute-value", "string"},
      {"xml:doctype", "meta"},
      {"css:property-name", "attribute"},
      {"css:class-selector", "selector-class"},
      {"css:id-selector", "selector-id"},
      {"css:type-selector", "selector-tag"},
      {"css:pseudo-selector", "selector-pseudo"},
      {"json:keyname", "attr"},
      {"diff:added-line", "addition"},
      {"diff:removed-line", "deletion"},
  };
  return mapa;
}

std::string corHex(std::uint32_t rgb) {
  char s[8];
  std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return s;
}

std::string esquemaDoTema(const TemaDeCodigo& tema, const std::string& id, const std::string& nome) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<style-scheme id=\"" + escaparXml(id) + "\" name=\"" +
                    escaparXml(nome) + "\" version=\"1.0\">\n";
  auto raiz = tema.find("root");
  if (raiz != tema.end()) {
    xml += "  <style name=\"text\"";
    if (raiz->second.cor) xml += " foreground=\"" + corHex(*raiz->second.cor) + "\"";
    if (raiz->second.fundo) xml += " background=\"" + corHex(*raiz->second.fundo) + "\"";
    xml += "/>\n";
  }
  for (const auto& [estiloDoRealce, classes] : classesDosEstilosDoRealce()) {
    const EstiloDeCodigo e = estiloDasClasses(classes, tema);
    // A style left out falls back to the one it maps to; an empty one stops
    // that, so an unstyled class stays in the text's colour.
    xml += "  <style name=\"" + estiloDoRealce + "\"";
    if (e.cor) xml += " foreground=\"" + corHex(*e.cor) + "\"";
    if (e.fundo) xml += " background=\"" + corHex(*e.fundo) + "\"";
    if (e.peso) xml += std::string(" bold=\"") + (*e.peso >= 600 ? "true" : "false") + "\"";
    if (e.italico) xml += std::string(" italic=\"") + (*e.italico ? "true" : "false") + "\"";
    xml += "/>\n";
  }
  xml += "</style-scheme>\n";
  return xml;
}

} // namespace zerezi
