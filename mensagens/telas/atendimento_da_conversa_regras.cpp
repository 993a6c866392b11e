// The panel's decisions, apart from its widgets.
#include <ctime>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/atendimento_da_conversa.hpp"

namespace zerezi::atendimento_da_conversa {

namespace {

using Json = nlohmann::ordered_json;

std::string texto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

// The first present, non-null value of the keys.
const Json* primeiro(const Json& o, std::initializer_list<const char*> chaves) {
  if (!o.is_object()) return nullptr;
  for (const char* c : chaves)
    if (auto it = o.find(c); it != o.end() && !it->is_null()) return &*it;
  return nullptr;
}

const Json* achar(const Json& lista, const std::string& id) {
  if (!lista.is_array()) return nullptr;
  for (const auto& e : lista)
    if (e.is_object() && e.contains("id") && texto(e["id"]) == id) return &e;
  return nullptr;
}

} // namespace

std::string idComoTexto(const ValorJson& registro) {
  const auto* id = primeiro(registro.json(), {"id"});
  return id ? texto(*id) : std::string();
}

Controles controles(const std::optional<RetratoAtendimento>& retrato, std::string_view conta,
                    std::string_view conversa, bool emNota, bool podeResponder, bool ocupado) {
  Controles c;
  if (!retrato || !podeResponder) return c;
  const auto registro = retrato->conversa(conversa);
  c.resumo = registro.has_value();
  if (emNota) {
    c.mencionar = true;
    return c;
  }
  c.respostas = c.macros = true;
  c.atalhos = !ocupado;
  if (!registro) return c;
  const Json& r = registro->json();
  c.consentimento = conta.starts_with("whatsapp:") && retrato->podeAdministrar;
  c.prioridade = c.equipe = c.etiquetas = true;
  const bool resolvida = r.contains("estado") && r["estado"].is_string() && r["estado"].get<std::string>() == "resolvida";
  const bool adiada = r.contains("adiada") && r["adiada"].is_boolean() && r["adiada"].get<bool>();
  const std::string canal(conta.substr(0, conta.find(':')));
  bool comAvaliacao = false;
  const Json& cfg = retrato->config.json();
  if (cfg.is_object() && cfg.contains("csat_canais") && cfg["csat_canais"].is_array())
    for (const auto& k : cfg["csat_canais"])
      if (k.is_string() && k.get<std::string>() == canal) comAvaliacao = true;
  c.reabrir = resolvida;
  c.avaliacao = resolvida && comAvaliacao;
  c.adiar = c.resolver = !resolvida;
  c.reativar = !resolvida && adiada;
  return c;
}

std::vector<std::string> alternarEtiqueta(const ValorJson& registro, const std::string& id) {
  std::vector<std::string> r;
  bool tinha = false;
  const Json& j = registro.json();
  if (j.is_object() && j.contains("etiquetas") && j["etiquetas"].is_array())
    for (const auto& e : j["etiquetas"]) {
      auto s = texto(e);
      if (s == id) {
        tinha = true;
        continue;
      }
      r.push_back(std::move(s));
    }
  if (!tinha) r.push_back(id);
  return r;
}

std::string linhaDaAcao(const ValorJson& acao, const RetratoAtendimento& retrato,
                        const std::vector<PessoaAtendimentoConversa>& pessoas, std::string_view idioma) {
  const Json& a = acao.json();
  const auto* t = primeiro(a, {"tipo"});
  const std::string tipo = t ? texto(*t) : std::string();
  const char* rotulo = tipo == "etiquetar"   ? "Etiquetar"
                       : tipo == "atribuir"  ? "Atribuir"
                       : tipo == "responder" ? "Responder"
                                             : "Resolver";
  std::string linha = textoAtendimento(rotulo, idioma);
  const auto* alvo = primeiro(a, {"etiqueta", "resposta", "agente"});
  if (!alvo) return linha;
  const std::string id = texto(*alvo);
  std::string nome;
  if (tipo == "etiquetar" || tipo == "responder") {
    if (const auto* e = achar(tipo == "etiquetar" ? retrato.etiquetas.json() : retrato.respostas.json(), id))
      if (const auto* n = primeiro(*e, {"nome", "name"})) nome = texto(*n);
  } else if (tipo == "atribuir") {
    for (const auto& p : pessoas)
      if (p.id == id) nome = p.nome;
  }
  if (!nome.empty()) linha += " · " + nome;
  return linha;
}

std::int64_t adiarAte(Adiamento item, std::int64_t agora) {
  switch (item) {
  case Adiamento::mensagem: return 0;
  case Adiamento::hora: return agora + 3'600;
  case Adiamento::amanha: return agora + 86'400;
  }
  return 0;
}

std::optional<std::int64_t> momentoFuturo(int ano, int mes, int dia, int hora, int minuto, std::int64_t agora) {
  std::tm tm{};
  tm.tm_year = ano - 1900;
  tm.tm_mon = mes - 1;
  tm.tm_mday = dia;
  tm.tm_hour = hora;
  tm.tm_min = minuto;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) || static_cast<std::int64_t>(t) <= agora) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

std::string rotuloDaResposta(const ValorJson& resposta) {
  const Json& r = resposta.json();
  const auto* atalho = primeiro(r, {"atalho"});
  const auto* nome = primeiro(r, {"nome"});
  return "/" + (atalho ? texto(*atalho) : std::string()) + " · " + (nome ? texto(*nome) : std::string());
}

} // namespace zerezi::atendimento_da_conversa
