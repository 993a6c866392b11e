// The account-wide companion preferences: changed here at once, kept
// pending in the cache until the service takes them, sent one at a time.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "dazudirs/dazudirs_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace {

using JsonDosAjustes = nlohmann::ordered_json;

bool conflitoDasPreferencias(const LlmException& e) {
  return e.status() == 409 && e.tipo() && *e.tipo() == "dazudirs_revisao";
}

base::Tarefa<JsonDosAjustes> enviarPreferenciasComRevisao(const JsonDosAjustes& mudanca, std::int64_t revisao) {
  JsonDosAjustes corpo = mudanca;
  corpo["revisao"] = revisao;
  co_return co_await DazudirsApi::pedir("PATCH", "/preferencias", std::move(corpo));
}

base::Tarefa<void> correrEnvioDasPreferencias(DazudirsEstado* estado, std::shared_ptr<DazudirsEstado::Pendente> pendente) {
  co_await estado->_despacharPreferencias();
  if (estado->preferenciasEmCurso == pendente) estado->preferenciasEmCurso.reset();
  pendente->cumprir(true);
}

} // namespace

base::Tarefa<void> DazudirsEstado::preferencias(MudancaDePreferencias m) {
  JsonDosAjustes mudanca = JsonDosAjustes::object();
  if (m.mostrarNaLista) {
    mostrarNaLista = *m.mostrarNaLista;
    mudanca["lista"] = mostrarNaLista;
  }
  if (m.seguirMouse) seguirMouse = *m.seguirMouse;
  if (m.modoMascote) {
    modoMascote = *m.modoMascote;
    mudanca["mascote"] = modoMascote != "desligado";
  }
  if (m.mascoteEscolhida) {
    mascoteEscolhida = *m.mascoteEscolhida;
    mudanca["escolhida"] = mascoteEscolhida;
  }
  const bool conta = temConta();
  if (conta)
    for (const auto& [chave, valor] : mudanca.items()) preferenciasPendentes[chave] = ValorJson(valor);
  co_await _guardar();
  notifyListeners();
  if (!mudanca.empty() && conta) base::disparar(_enviarPreferencias(), "enviar as preferências das Dazudirs");
}

base::Tarefa<void> DazudirsEstado::_enviarPreferencias() {
  std::shared_ptr<Pendente> emCurso = preferenciasEmCurso;
  if (!emCurso) {
    emCurso = std::make_shared<Pendente>();
    preferenciasEmCurso = emCurso;
    base::disparar(correrEnvioDasPreferencias(this, emCurso), "enviar as preferências das Dazudirs");
  }
  co_await *emCurso;
}

base::Tarefa<void> DazudirsEstado::_despacharPreferencias() {
  const std::string conta = contaDoApp();
  if (conta.empty() || preferenciasPendentes.empty()) co_return;
  JsonDosAjustes enviadas = JsonDosAjustes::object();
  for (const auto& [chave, valor] : preferenciasPendentes) enviadas[chave] = valor.json();
  try {
    JsonDosAjustes resposta;
    bool conflito = false;
    try {
      resposta = co_await enviarPreferenciasComRevisao(enviadas, revisaoDasPreferencias);
    } catch (const LlmException& e) {
      if (!conflitoDasPreferencias(e)) throw;
      conflito = true;
    }
    if (conflito) {
      // A stale revision: take the service's and send the same values once more.
      const JsonDosAjustes lista = co_await DazudirsApi::pedir("GET", "", std::nullopt);
      if (!mesmaConta(conta)) co_return;
      if (const JsonDosAjustes* p = base::campo::membro(lista, "preferencias"); p && p->is_object())
        revisaoDasPreferencias = base::campo::inteiro(*p, "revisao").value_or(0);
      resposta = co_await enviarPreferenciasComRevisao(enviadas, revisaoDasPreferencias);
    }
    if (!mesmaConta(conta)) co_return;
    for (const auto& [chave, valor] : enviadas.items()) {
      auto it = preferenciasPendentes.find(chave);
      if (it != preferenciasPendentes.end() && it->second.json() == valor) preferenciasPendentes.erase(it);
    }
    const JsonDosAjustes* prefs = base::campo::membro(resposta, "preferencias");
    _aplicarPreferenciasDaConta(prefs && prefs->is_object() ? *prefs : resposta);
    co_await _guardar();
    notifyListeners();
  } catch (const std::exception& e) {
    g_debug("[dazudirs] preferências da conta: %s", e.what());
  }
}

void DazudirsEstado::_aplicarPreferenciasDaConta(const nlohmann::ordered_json& preferencias) {
  if (!preferencias.is_object()) return;
  revisaoDasPreferencias = base::campo::inteiro(preferencias, "revisao").value_or(0);
  JsonDosAjustes m = preferencias;
  for (const auto& [chave, valor] : preferenciasPendentes) m[chave] = valor.json();
  if (const auto it = m.find("escolhida"); it != m.end() && it->is_string()) mascoteEscolhida = it->get<std::string>();
  if (const auto it = m.find("lista"); it != m.end() && it->is_boolean()) mostrarNaLista = it->get<bool>();
  if (const auto it = m.find("mascote"); it != m.end() && it->is_boolean()) {
    if (!it->get<bool>())
      modoMascote = "desligado";
    else if (modoMascote == "desligado")
      modoMascote = "app";
  }
}

void DazudirsEstado::instalarPreferencias() {
  etapas.enviarPreferencias = [this] { return _enviarPreferencias(); };
  etapas.aplicarPreferenciasDaConta = [this](const nlohmann::ordered_json& p) { _aplicarPreferenciasDaConta(p); };
}

} // namespace zerezi
