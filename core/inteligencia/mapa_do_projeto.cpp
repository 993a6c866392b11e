// The index file's form of a map: compact JSON, keys in a fixed order, empty
// lists of a file and false flags left out. Reading is lenient with missing
// keys and strict with keys of the wrong kind.
#include "core/inteligencia/mapa_do_projeto.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void inutilizavel(const char* chave) {
  throw std::invalid_argument(std::string("índice com campo inválido: ") + chave);
}

// Missing and null are absent; another kind than the one asked is unusable.
const Json* campo(const Json& objeto, const char* chave, Json::value_t tipo) {
  const Json* v = base::campo::membro(objeto, chave);
  if (!v) return nullptr;
  const bool serve = tipo == Json::value_t::number_integer ? v->is_number() : v->type() == tipo;
  if (!serve) inutilizavel(chave);
  return v;
}

std::int64_t inteiro(const Json& objeto, const char* chave) {
  const Json* v = campo(objeto, chave, Json::value_t::number_integer);
  return v ? base::campo::comoInteiro(*v).value_or(0) : 0;
}

std::string texto(const Json& objeto, const char* chave) { return base::campo::formaDeTexto(objeto, chave); }

std::vector<std::string> textos(const Json& objeto, const char* chave) {
  std::vector<std::string> r;
  if (const Json* v = campo(objeto, chave, Json::value_t::array))
    for (const auto& e : *v) r.push_back(base::campo::comoTexto(e));
  return r;
}

ContagemOrdenada contagem(const Json& objeto, const char* chave) {
  ContagemOrdenada r;
  if (const Json* v = campo(objeto, chave, Json::value_t::object)) {
    for (auto it = v->begin(); it != v->end(); ++it) {
      if (!it->is_number()) inutilizavel(chave);
      r.emplace_back(it.key(), base::campo::comoInteiro(*it).value_or(0));
    }
  }
  return r;
}

Json objetoDe(const ContagemOrdenada& c) {
  Json o = Json::object();
  for (const auto& [k, n] : c) o[k] = n;
  return o;
}

bool verdadeiro(const Json& objeto, const char* chave) {
  const Json* v = base::campo::membro(objeto, chave);
  return v && v->is_boolean() && v->get<bool>();
}

} // namespace

Json ArquivoIndexado::toJson() const {
  Json o = Json::object();
  o["caminho"] = caminho;
  o["tamanho"] = tamanho;
  o["modificado_em"] = modificadoEm;
  o["linguagem"] = linguagem;
  if (!simbolos.empty()) o["simbolos"] = simbolos;
  if (!importacoes.empty()) o["importacoes"] = importacoes;
  if (teste) o["teste"] = true;
  return o;
}

ArquivoIndexado ArquivoIndexado::fromJson(const Json& o) {
  ArquivoIndexado a;
  a.caminho = texto(o, "caminho");
  a.tamanho = inteiro(o, "tamanho");
  a.modificadoEm = inteiro(o, "modificado_em");
  a.linguagem = texto(o, "linguagem");
  a.simbolos = textos(o, "simbolos");
  a.importacoes = textos(o, "importacoes");
  a.teste = verdadeiro(o, "teste");
  return a;
}

Json MapaDoProjeto::toJson() const {
  Json o = Json::object();
  o["versao"] = kVersao;
  o["raiz"] = raiz;
  o["atualizado_em"] = atualizadoEm;
  Json lista = Json::array();
  for (const auto& a : arquivos) lista.push_back(a.toJson());
  o["arquivos"] = std::move(lista);
  o["linguagens"] = objetoDe(linguagens);
  o["marcadores"] = marcadores;
  o["dependencias"] = dependencias;
  o["comandos"] = comandos;
  if (!atividadeGit.empty()) o["atividade_git"] = objetoDe(atividadeGit);
  if (truncado) o["truncado"] = true;
  return o;
}

std::optional<MapaDoProjeto> MapaDoProjeto::fromJson(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const Json* versao = base::campo::membro(v, "versao");
  if (!versao || !versao->is_number() || base::campo::comoInteiro(*versao) != kVersao) return std::nullopt;
  try {
    MapaDoProjeto m;
    m.raiz = texto(v, "raiz");
    m.atualizadoEm = inteiro(v, "atualizado_em");
    if (const Json* lista = campo(v, "arquivos", Json::value_t::array)) {
      for (const auto& e : *lista) {
        if (!e.is_object()) continue;
        ArquivoIndexado a = ArquivoIndexado::fromJson(e);
        if (!a.caminho.empty()) m.arquivos.push_back(std::move(a));
      }
    }
    m.linguagens = contagem(v, "linguagens");
    m.marcadores = textos(v, "marcadores");
    m.dependencias = textos(v, "dependencias");
    m.comandos = textos(v, "comandos");
    m.truncado = verdadeiro(v, "truncado");
    m.atividadeGit = contagem(v, "atividade_git");
    return m;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

} // namespace zerezi
