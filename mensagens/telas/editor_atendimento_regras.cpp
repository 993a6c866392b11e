#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/editor_atendimento.hpp"

namespace zerezi::editor_atendimento {

namespace {

const Json& vazio() {
  static const Json v = Json::object();
  return v;
}

} // namespace

std::optional<std::int64_t> inteiroDoTexto(std::string_view texto) {
  if (texto.empty()) return std::nullopt;
  std::int64_t v = 0;
  const char* fim = texto.data() + texto.size();
  auto [p, erro] = std::from_chars(texto.data() + (texto.front() == '+' ? 1 : 0), fim, v);
  if (erro != std::errc() || p != fim) return std::nullopt;
  return v;
}

namespace {

bool vazioOuNulo(const Json& d, const char* chave) {
  auto it = d.find(chave);
  return it == d.end() || it->is_null();
}

} // namespace

Json dadosIniciais(const EditorAtendimento& editor) {
  const bool config = editor.tipo == "config";
  const Json& fonte = config ? editor.retrato.config.json() : editor.item ? editor.item->json() : vazio();
  // Through text and back: nothing the editor touches is shared with the snapshot.
  Json dados = Json::parse(fonte.is_object() ? fonte.dump() : std::string("{}"));
  if (config) {
    if (vazioOuNulo(dados, "horarios")) dados["horarios"] = Json::object();
    if (vazioOuNulo(dados, "equipes")) dados["equipes"] = Json::array();
    if (vazioOuNulo(dados, "csat_canais")) dados["csat_canais"] = Json::array();
  }
  return dados;
}

std::string tituloDoTipo(std::string_view tipo) {
  if (tipo == "respostas") return "Respostas prontas";
  if (tipo == "macros") return "Macros";
  if (tipo == "etiquetas") return "Etiquetas";
  if (tipo == "artigos") return "Central de ajuda";
  return "Distribuição e SLA";
}

std::string textoDaHora(std::int64_t minutos) {
  char s[32];
  std::snprintf(s, sizeof s, "%02lld:%02lld", static_cast<long long>(minutos / 60), static_cast<long long>(minutos % 60));
  return s;
}

std::optional<std::int64_t> minutosDoTexto(std::string_view texto) {
  const auto dois = texto.find(':');
  if (dois == std::string_view::npos || texto.find(':', dois + 1) != std::string_view::npos) return std::nullopt;
  auto h = inteiroDoTexto(texto.substr(0, dois));
  auto m = inteiroDoTexto(texto.substr(dois + 1));
  if (!h || !m) return std::nullopt;
  return *h * 60 + *m;
}

bool horaValida(std::string_view texto) {
  static const base::Regex kHora(R"(^(?:[01]\d|2[0-3]):[0-5]\d$|^24:00$)");
  return kHora.testar(texto);
}

bool numeroValido(std::string_view texto, std::int64_t maximo) {
  auto v = inteiroDoTexto(texto);
  return v && *v >= 1 && *v <= maximo;
}

bool macroPodeSalvar(const Json& acoes) {
  if (!acoes.is_array() || acoes.empty()) return false;
  for (std::size_t i = 0; i + 1 < acoes.size(); ++i)
    if (acoes[i].is_object() && acoes[i].value("tipo", Json()) == "resolver") return false;
  return true;
}

Json acoesDe(const Json& dados) {
  Json r = Json::array();
  auto it = dados.find("acoes");
  if (it != dados.end() && it->is_array())
    for (const auto& a : *it)
      if (a.is_object()) r.push_back(a);
  return r;
}

void trocarTipoDaAcao(Json& dados, std::size_t indice, const std::string& tipo) {
  Json acoes = acoesDe(dados);
  if (indice >= acoes.size()) return;
  // A label, reply or person chosen for the old type means nothing for the new one.
  acoes[indice] = Json{{"tipo", tipo}};
  dados["acoes"] = std::move(acoes);
}

void alternarAnexo(Json& dados, const std::string& id, bool marcado) {
  Json lista = Json::array();
  auto it = dados.find("anexos");
  if (it != dados.end() && it->is_array())
    for (const auto& a : *it)
      if (!(a.is_string() && a.get<std::string>() == id)) lista.push_back(a);
  if (marcado) lista.push_back(id);
  dados["anexos"] = std::move(lista);
}

void ligarHorarioComercial(Json& dados, bool ligado) {
  dados["horarios"] = ligado ? Json{{"0", Json::array({Json::array({540, 1080})})}} : Json::object();
}

bool adicionarIntervalo(Json& dados, const std::string& dia) {
  Json& horarios = dados["horarios"];
  if (!horarios.is_object()) horarios = Json::object();
  Json& lista = horarios[dia];
  if (!lista.is_array()) lista = Json::array();
  if (lista.size() >= kMaximoDeIntervalos) return false;
  lista.push_back(Json::array({540, 1080}));
  return true;
}

void removerIntervalo(Json& dados, const std::string& dia, std::size_t indice) {
  auto h = dados.find("horarios");
  if (h == dados.end() || !h->is_object()) return;
  auto d = h->find(dia);
  if (d == h->end() || !d->is_array() || indice >= d->size()) return;
  d->erase(indice);
}

void alternarMembro(Json& equipe, const std::string& pessoa, bool marcado) {
  Json membros = Json::array();
  auto it = equipe.find("membros");
  if (it != equipe.end() && it->is_array())
    for (const auto& m : *it)
      if (!(m.is_object() && m.value("id", Json()) == pessoa)) membros.push_back(m);
  if (marcado) membros.push_back(Json{{"id", pessoa}, {"capacidade", 10}});
  equipe["membros"] = std::move(membros);
}

Json novaEquipe(std::string_view idioma, std::int64_t agoraMicrossegundos) {
  return Json{{"id", "e" + std::to_string(agoraMicrossegundos)},
              {"nome", textoAtendimento("Equipe", idioma)},
              {"membros", Json::array()}};
}

std::int64_t minutosDoSla(const Json& dados, const std::string& prioridade, int elemento) {
  const std::int64_t padrao = elemento == 0 ? 3600 : 86400;
  auto s = dados.find("sla");
  if (s == dados.end() || !s->is_object()) return padrao / 60;
  auto linha = s->find(prioridade);
  if (linha == s->end() || !linha->is_array() || linha->size() <= static_cast<std::size_t>(elemento) ||
      !(*linha)[elemento].is_number())
    return padrao / 60;
  return static_cast<std::int64_t>((*linha)[elemento].get<double>()) / 60;
}

void definirSla(Json& dados, const std::string& prioridade, int elemento, std::int64_t minutos) {
  Json& sla = dados["sla"];
  if (!sla.is_object()) sla = Json::object();
  Json& linha = sla[prioridade];
  if (!linha.is_array()) linha = Json::array();
  // A row that is missing starts from the values the fields showed.
  if (linha.size() < 1) linha.push_back(3600);
  if (linha.size() < 2) linha.push_back(86400);
  linha[elemento] = minutos * 60;
}

void alternarCanal(Json& dados, const std::string& canal, bool marcado) {
  Json canais = Json::array();
  auto it = dados.find("csat_canais");
  if (it != dados.end() && it->is_array())
    for (const auto& c : *it)
      if (!(c.is_string() && c.get<std::string>() == canal)) canais.push_back(c);
  if (marcado) canais.push_back(canal);
  dados["csat_canais"] = std::move(canais);
}

std::int64_t limiteDiario(const Json& dados) {
  auto it = dados.find("limite_diario");
  if (it == dados.end() || !it->is_number()) return 50;
  return static_cast<std::int64_t>(it->get<double>());
}

std::vector<Json> pessoasAtribuiveis(const std::vector<ValorJson>& pessoas) {
  std::vector<Json> r;
  for (const auto& p : pessoas) {
    const Json& j = p.json();
    if (!j.is_object()) continue;
    auto papel = j.find("papel");
    if (papel != j.end() && papel->is_string() && papel->get<std::string>() == "ver") continue;
    r.push_back(j);
  }
  return r;
}

std::string nomeDaPessoa(const Json& pessoa) {
  for (const char* chave : {"nome", "name", "id"}) {
    auto it = pessoa.find(chave);
    if (it == pessoa.end() || it->is_null()) continue;
    std::string s = it->is_string() ? it->get<std::string>() : it->dump();
    if (!s.empty()) return s;
  }
  return {};
}

} // namespace zerezi::editor_atendimento
