#include "mensagens/atendente/atendente_estado.hpp"

#include <stdexcept>
#include <nlohmann/json.hpp>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace atendente_estado_detalhe {

using Json = nlohmann::ordered_json;

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_float()) return std::to_string(static_cast<std::int64_t>(v.get<double>()));
  return v.dump();
}

std::string textoDe(const Json& obj, const char* chave) {
  if (!obj.is_object()) return {};
  auto it = obj.find(chave);
  return it == obj.end() ? std::string() : comoTexto(*it);
}

bool verdadeiro(const Json& obj, const char* chave) {
  if (!obj.is_object()) return false;
  auto it = obj.find(chave);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// Both ids are encoded: an inbox id with "/" must not reach another endpoint.
std::string caminhoDaCaixa(std::string_view caixaId) { return "/atendente/conta" + caminhoCodificado({caixaId}); }

std::string caminhoDaConversa(std::string_view caixaId, std::string_view conversaId) {
  return caminhoDaCaixa(caixaId) + "/conversa" + caminhoCodificado({conversaId});
}

// Agent ids come from the service and from queued events; encoded all the
// same, so that none can climb to another endpoint.
std::string caminhoDoAgente(std::string_view agenteId) { return "/atendente/agentes" + caminhoCodificado({agenteId}); }

bool temRegras(const Json& escopo) {
  if (!escopo.is_object()) return false;
  auto conversas = escopo.find("conversas");
  if (conversas != escopo.end() && !conversas->is_null() && comoTexto(*conversas) != "todas") return true;
  if (verdadeiro(escopo, "so_novos")) return true;
  for (const char* lista : {"etiquetas", "canais"}) {
    auto it = escopo.find(lista);
    if (it != escopo.end() && it->is_array() && !it->empty()) return true;
  }
  auto horario = escopo.find("horario");
  return horario != escopo.end() && horario->is_object() && verdadeiro(*horario, "ligado");
}

} // namespace atendente_estado_detalhe

namespace aed = atendente_estado_detalhe;

AtendenteEstado& AtendenteEstado::instance() {
  static AtendenteEstado estado;
  return estado;
}

// Requests go to the inbox service client unless a test installs its own.
AtendenteEstado::AtendenteEstado()
    : pedido_([](std::string metodo, std::string caminho, ValorJson corpo) -> base::Tarefa<ValorJson> {
        nlohmann::json c(corpo.json());
        auto pedido = MensagensApi::pedir(std::move(metodo), std::move(caminho), std::move(c));
        auto r = co_await std::move(pedido);
        co_return ValorJson(nlohmann::ordered_json(r));
      }),
      espera_([](std::chrono::milliseconds atraso, base::Cancelamento c) -> base::Tarefa<void> {
        co_await base::esperar(atraso, c);
      }) {}

AtendenteEstado::~AtendenteEstado() {
  if (recarga_) recarga_->cancelar();
}

MensagensEstado& AtendenteEstado::_mensagens() { return mensagens_ ? *mensagens_ : MensagensEstado::instance(); }

base::Tarefa<ValorJson> AtendenteEstado::_pedir(std::string metodo, std::string caminho, ValorJson corpo) {
  if (!pedido_) throw std::runtime_error("atendente_sem_servico");
  auto pedido = pedido_(std::move(metodo), std::move(caminho), std::move(corpo));
  co_return co_await std::move(pedido);
}

base::Tarefa<void> AtendenteEstado::carregar() {
  ValorJson resposta;
  try {
    auto pedido = _pedir("GET", "/atendente", ValorJson(nullptr));
    resposta = co_await std::move(pedido);
  } catch (...) {
    co_return;
  }
  const auto& r = resposta.json();
  if (!r.is_object()) co_return;
  auto lista = [&](const char* chave, std::vector<ValorJson>& destino) -> bool {
    auto it = r.find(chave);
    if (it == r.end() || it->is_null()) {
      destino.clear();
      return true;
    }
    if (!it->is_array()) return false;
    destino.clear();
    for (const auto& e : *it)
      if (e.is_object()) destino.emplace_back(e);
    return true;
  };
  // A part of the wrong shape ends the read there: what came before stays.
  if (!lista("agentes", agentes_)) co_return;
  {
    auto it = r.find("padrao");
    padrao_.reset();
    if (it != r.end() && it->is_object()) padrao_ = ValorJson(*it);
  }
  {
    auto it = r.find("contas");
    if (it != r.end() && !it->is_null()) {
      if (!it->is_object()) co_return;
      std::map<std::string, ValorJson, std::less<>> contas;
      for (const auto& [k, v] : it->items()) {
        if (!v.is_object()) co_return;
        contas.emplace(k, ValorJson(v));
      }
      contas_ = std::move(contas);
    } else {
      contas_.clear();
    }
  }
  {
    auto it = r.find("conversas");
    if (it != r.end() && !it->is_null()) {
      if (!it->is_object()) co_return;
      decltype(conversas_) conversas;
      for (const auto& [caixa, mapa] : it->items()) {
        if (!mapa.is_object()) co_return;
        auto& dentro = conversas[caixa];
        for (const auto& [conversa, entrada] : mapa.items()) {
          if (!entrada.is_object()) co_return;
          dentro.emplace(conversa, ValorJson(entrada));
        }
      }
      conversas_ = std::move(conversas);
    } else {
      conversas_.clear();
    }
  }
  if (!lista("conectores", conectores_)) co_return;
  carregado_ = true;
  notifyListeners();
}

void AtendenteEstado::limpar() {
  carregado_ = false;
  agentes_.clear();
  padrao_.reset();
  contas_.clear();
  conversas_.clear();
  conectores_.clear();
  notifyListeners();
}

ValorJson& AtendenteEstado::_entrada(std::string_view caixaId, std::string_view conversaId) {
  auto caixa = conversas_.find(caixaId);
  if (caixa == conversas_.end()) caixa = conversas_.emplace(std::string(caixaId), decltype(caixa->second){}).first;
  auto entrada = caixa->second.find(conversaId);
  if (entrada == caixa->second.end()) entrada = caixa->second.emplace(std::string(conversaId), ValorJson()).first;
  if (!entrada->second.json().is_object()) entrada->second = ValorJson();
  return entrada->second;
}

const ValorJson* AtendenteEstado::_entradaSe(std::string_view caixaId, std::string_view conversaId) const {
  auto caixa = conversas_.find(caixaId);
  if (caixa == conversas_.end()) return nullptr;
  auto entrada = caixa->second.find(conversaId);
  return entrada == caixa->second.end() ? nullptr : &entrada->second;
}

void AtendenteEstado::aplicarEvento(const ValorJson& valor) {
  const auto& e = valor.json();
  if (!e.is_object()) return;
  const auto tipo = aed::textoDe(e, "t");
  const auto caixa = aed::textoDe(e, "conta");
  const auto conversa = aed::textoDe(e, "conversa");
  if (tipo == "estado") {
    auto& entrada = _entrada(caixa, conversa).json();
    const auto estado = aed::textoDe(e, "estado");
    const bool spam = aed::verdadeiro(e, "spam");
    if (estado == "ia" || estado == "pessoa" || estado == "concluida" || spam) entrada.erase("precisa");
    if (estado == "ia") entrada["modo"] = "automatico";
    if (estado == "pessoa" || estado == "concluida" || spam) entrada["modo"] = "desligado";
    auto etiquetas = e.find("etiquetas");
    if (etiquetas != e.end() && etiquetas->is_array()) entrada["etiquetas"] = *etiquetas;
    notifyListeners();
  } else if (tipo == "precisa_humano") {
    auto& entrada = _entrada(caixa, conversa).json();
    auto ts = e.find("ts");
    entrada["precisa"] = {{"motivo", aed::textoDe(e, "motivo")}, {"em", ts == e.end() ? aed::Json() : *ts}};
    notifyListeners();
  } else if (tipo == "precisa_resolvido") {
    _entrada(caixa, conversa).json().erase("precisa");
    notifyListeners();
  } else if (tipo == "atendente_mudou") {
    _agendarRecarga();
  }
}

void AtendenteEstado::_agendarRecarga() {
  if (recarga_) recarga_->cancelar();
  recarga_.emplace();
  tarefas_.disparar(_recarregarDepois(*recarga_), "recarregar o atendente");
}

base::Tarefa<void> AtendenteEstado::_recarregarDepois(base::Cancelamento cancelamento) {
  auto espera = espera_(atrasoDaRecarga, cancelamento);
  co_await std::move(espera);
  // A later event replaced this wait: its own reload follows.
  if (cancelamento.cancelado()) co_return;
  recarga_.reset();
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendenteEstado::assumir(std::string caixaId, std::string conversaId) {
  auto pedido = _pedir("POST", aed::caminhoDaConversa(caixaId, conversaId) + "/assumir", ValorJson(nullptr));
  co_await std::move(pedido);
  _entrada(caixaId, conversaId).json()["precisa"] = {{"motivo", "manual"}};
  notifyListeners();
}

base::Tarefa<void> AtendenteEstado::devolver(std::string caixaId, std::string conversaId) {
  auto pedido = _pedir("POST", aed::caminhoDaConversa(caixaId, conversaId) + "/devolver", ValorJson(nullptr));
  co_await std::move(pedido);
  _entrada(caixaId, conversaId).json().erase("precisa");
  notifyListeners();
}

base::Tarefa<std::optional<std::string>> AtendenteEstado::definirModo(std::string caixaId, std::string conversaId,
                                                                      std::string modo) {
  aed::Json corpo = {{"modo", modo}};
  auto pedido = _pedir("PUT", aed::caminhoDaConversa(caixaId, conversaId) + "/modo", ValorJson(std::move(corpo)));
  auto resposta = co_await std::move(pedido);
  auto& entrada = _entrada(caixaId, conversaId).json();
  if (modo == "padrao")
    entrada.erase("modo");
  else
    entrada["modo"] = modo;
  notifyListeners();
  const auto& r = resposta.json();
  if (r.is_object()) {
    auto aviso = r.find("aviso");
    if (aviso != r.end() && aviso->is_string() && !aviso->get<std::string>().empty())
      co_return t(aviso->get<std::string>());
  }
  co_return std::nullopt;
}

base::Tarefa<void> AtendenteEstado::etiquetar(std::string caixaId, std::string conversaId,
                                              std::vector<std::string> etiquetas) {
  aed::Json corpo = {{"etiquetas", etiquetas}};
  auto pedido =
      _pedir("PUT", aed::caminhoDaConversa(caixaId, conversaId) + "/etiquetas", ValorJson(std::move(corpo)));
  auto resposta = co_await std::move(pedido);
  auto lista = aed::Json::array();
  const auto& r = resposta.json();
  if (r.is_object()) {
    auto it = r.find("etiquetas");
    if (it != r.end() && it->is_array())
      for (const auto& e : *it) lista.push_back(aed::comoTexto(e));
  }
  _entrada(caixaId, conversaId).json()["etiquetas"] = std::move(lista);
  notifyListeners();
}

std::vector<std::string> AtendenteEstado::etiquetas(std::string_view caixaId, std::string_view conversaId) const {
  std::vector<std::string> r;
  const auto* entrada = _entradaSe(caixaId, conversaId);
  if (!entrada) return r;
  const auto& e = entrada->json();
  auto it = e.is_object() ? e.find("etiquetas") : e.end();
  if (e.is_object() && it != e.end() && it->is_array())
    for (const auto& item : *it) r.push_back(aed::comoTexto(item));
  return r;
}

std::string AtendenteEstado::modoDaConversa(std::string_view caixaId, std::string_view conversaId) const {
  const auto* entrada = _entradaSe(caixaId, conversaId);
  if (!entrada || !entrada->json().is_object()) return "padrao";
  auto it = entrada->json().find("modo");
  if (it == entrada->json().end() || it->is_null()) return "padrao";
  return aed::comoTexto(*it);
}

std::optional<ValorJson> AtendenteEstado::configDaCaixa(std::string_view caixaId) const {
  auto caixa = contas_.find(caixaId);
  if (caixa == contas_.end()) return padrao_;
  const auto& c = caixa->second.json();
  auto config = c.find("config");
  if (config != c.end() && config->is_object()) return ValorJson(*config);
  if (aed::textoDe(c, "papel") == "dono") return padrao_;
  auto dona = c.find("padrao_da_dona");
  if (dona != c.end() && dona->is_object()) return ValorJson(*dona);
  return std::nullopt;
}

ModoEfetivoAtendimento AtendenteEstado::modoEfetivo(std::string_view caixaId, std::string_view conversaId) const {
  if (precisa(caixaId, conversaId)) return {.comRegras = false, .modo = "desligado", .precisaDeVoce = true};
  auto proprio = modoDaConversa(caixaId, conversaId);
  if (proprio != "padrao") return {.comRegras = false, .modo = proprio, .precisaDeVoce = false};
  auto config = configDaCaixa(caixaId);
  std::string modo = "desligado";
  if (config) {
    auto it = config->json().find("modo");
    if (it != config->json().end() && !it->is_null()) modo = aed::comoTexto(*it);
  }
  bool regras = false;
  if (modo != "desligado" && config) {
    auto escopo = config->json().find("escopo");
    regras = escopo != config->json().end() && aed::temRegras(*escopo);
  }
  return {.comRegras = regras, .modo = modo, .precisaDeVoce = false};
}

std::optional<ValorJson> AtendenteEstado::precisa(std::string_view caixaId, std::string_view conversaId) const {
  const auto* entrada = _entradaSe(caixaId, conversaId);
  if (!entrada || !entrada->json().is_object()) return std::nullopt;
  auto it = entrada->json().find("precisa");
  if (it == entrada->json().end() || it->is_null()) return std::nullopt;
  return ValorJson(*it);
}

int AtendenteEstado::precisamDeVoce(const std::set<std::string>& contas) const {
  int n = 0;
  for (const auto& [caixa, conversas] : conversas_) {
    if (!contas.contains(caixa)) continue;
    for (const auto& [id, entrada] : conversas) {
      const auto& e = entrada.json();
      if (!e.is_object()) continue;
      auto it = e.find("precisa");
      if (it != e.end() && !it->is_null()) ++n;
    }
  }
  return n;
}

std::optional<ValorJson> AtendenteEstado::agente(std::string_view id) const {
  for (const auto& a : agentes_)
    if (aed::textoDe(a.json(), "id") == id) return a;
  return std::nullopt;
}

base::Tarefa<void> AtendenteEstado::configurarCaixa(std::string caixaId, ValorJson config) {
  auto pedido = _pedir("PUT", aed::caminhoDaCaixa(caixaId), std::move(config));
  co_await std::move(pedido);
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendenteEstado::configurarPadrao(ValorJson config) {
  auto pedido = _pedir("PUT", "/atendente/padrao", std::move(config));
  co_await std::move(pedido);
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<ValorJson> AtendenteEstado::salvarAgente(std::optional<std::string> id, ValorJson corpo) {
  auto pedido = id ? _pedir("PATCH", aed::caminhoDoAgente(*id), std::move(corpo))
                   : _pedir("POST", "/atendente/agentes", std::move(corpo));
  auto resposta = co_await std::move(pedido);
  auto carga = carregar();
  co_await std::move(carga);
  co_return resposta;
}

base::Tarefa<void> AtendenteEstado::apagarAgente(std::string id) {
  auto pedido = _pedir("DELETE", aed::caminhoDoAgente(id), ValorJson(nullptr));
  co_await std::move(pedido);
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendenteEstado::_esquecerProposta(const ValorJson& proposta) {
  const auto id = aed::textoDe(proposta.json(), "id");
  auto abrir = _mensagens().banco();
  auto banco = co_await std::move(abrir);
  if (banco && !id.empty()) {
    auto apagar = banco->apagarAprendizadoProposto(id);
    co_await std::move(apagar);
  }
}

base::Tarefa<void> AtendenteEstado::aprovarAprendizado(ValorJson proposta, std::string texto) {
  const auto& p = proposta.json();
  aed::Json corpo = {{"texto", std::move(texto)}, {"conta", aed::textoDe(p, "conta")}};
  auto pedido = _pedir("POST", aed::caminhoDoAgente(aed::textoDe(p, "agente")) + "/aprendizados",
                       ValorJson(std::move(corpo)));
  co_await std::move(pedido);
  // The agent has learnt it: a store that will not open now only keeps the
  // proposal listed, which the person can still discard.
  try {
    auto esquecer = _esquecerProposta(proposta);
    co_await std::move(esquecer);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
  _mensagens().avisarMudanca();
  auto carga = carregar();
  co_await std::move(carga);
}

base::Tarefa<void> AtendenteEstado::descartarAprendizado(ValorJson proposta) {
  auto esquecer = _esquecerProposta(proposta);
  co_await std::move(esquecer);
  _mensagens().avisarMudanca();
}

std::string rotuloDoMotivo(std::string_view motivo) {
  static constexpr std::pair<std::string_view, const char*> kRotulos[] = {
      {"nao_sei", "A IA não tinha a informação"},
      {"pediu_humano", "O cliente pediu uma pessoa"},
      {"sensivel", "Reclamação ou assunto sensível"},
      {"regra", "Uma regra do agente mandou passar"},
      {"midia", "Mensagem sem texto (áudio, foto…)"},
      {"janela", "Fora da janela de resposta da plataforma"},
      {"cota", "O limite de uso da IA acabou"},
      {"erro", "A IA não respondeu"},
      {"manual", "Alguém da equipe assumiu"},
      {"ritmo", "Muitas mensagens de uma vez: a IA pausou"},
  };
  for (const auto& [codigo, rotulo] : kRotulos)
    if (codigo == motivo) return t(std::string(rotulo));
  return t(std::string("Precisa de você"));
}

std::string rotuloDoModo(std::string_view modo) {
  if (modo == "sugerir") return t("Sugerir");
  if (modo == "automatico") return t("Automático");
  if (modo == "padrao") return t("Padrão da caixa");
  return t("Desligado");
}

} // namespace zerezi
