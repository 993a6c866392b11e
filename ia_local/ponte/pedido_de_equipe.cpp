#include "ia_local/ponte/pedido_de_equipe.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_pc_interno.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace pedido_de_equipe_detalhe {

std::int64_t relogioMs() { return g_get_monotonic_time() / 1000; }

struct PrimeiraLinha {
  std::optional<std::string> linha;
  bool chegou = false;
  base::Sinal pronto;
  base::Cancelamento fim;
};

base::Tarefa<void> lerPrimeira(std::shared_ptr<CanalDaPonte> canal, std::shared_ptr<PrimeiraLinha> p) {
  auto t = canal->proximaLinha();
  auto linha = co_await std::move(t);
  if (p->pronto.disparado()) co_return;
  p->linha = std::move(linha);
  p->chegou = true;
  p->pronto.disparar();
}

base::Tarefa<void> prazo(std::chrono::milliseconds limite, std::shared_ptr<PrimeiraLinha> p) {
  try {
    co_await base::esperar(limite, p->fim);
  } catch (const base::TarefaCancelada&) {
    co_return;
  }
  if (!p->pronto.disparado()) p->pronto.disparar();
}

void enviar(CanalDaPonte& canal, const JsonDaPonte& j) { canal.enviar(PonteProtocolo::escreverLinha(j)); }

void erro(CanalDaPonte& canal, const char* tipo, std::optional<int> status = std::nullopt) {
  JsonDaPonte r = JsonDaPonte::object();
  r["op"] = "erro";
  r["tipo"] = tipo;
  if (status) r["status"] = *status;
  enviar(canal, r);
}

std::string utf8Valido(std::string_view v) {
  if (v.empty()) return {};
  gchar* t = g_utf8_make_valid(v.data(), static_cast<gssize>(v.size()));
  std::string s = t;
  g_free(t);
  return s;
}

std::string aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\r\n\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

// The content of one "data:" payload; raises on a malformed shape.
std::string conteudoDe(const std::string& payload) {
  const auto j = JsonDaPonte::parse(payload, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return {};
  const auto choices = j.find("choices");
  if (choices == j.end()) return {};
  if (!choices->is_array()) throw std::runtime_error("choices não é uma lista");
  if (choices->empty()) return {};
  const auto& primeiro = (*choices)[0];
  if (!primeiro.is_object()) throw std::runtime_error("choices[0] não é um objeto");
  const auto delta = primeiro.find("delta");
  if (delta == primeiro.end()) return {};
  if (!delta->is_object()) throw std::runtime_error("delta não é um objeto");
  const auto content = delta->find("content");
  if (content == delta->end() || !content->is_string()) return {};
  return content->get<std::string>();
}

// Counts one request against the computer's caps, or refuses it.
bool cabe(PonteDoPc::Interno& d) {
  const std::int64_t agora = relogioMs();
  while (!d.iniciosDePedidos.empty() && d.iniciosDePedidos.front() < agora - 60'000) d.iniciosDePedidos.pop_front();
  if (d.pedidosEmCurso >= pedido_de_equipe::kEmCurso ||
      d.iniciosDePedidos.size() >= static_cast<std::size_t>(pedido_de_equipe::kPorMinuto))
    return false;
  d.iniciosDePedidos.push_back(agora);
  return true;
}

struct Vaga {
  PonteDoPc::Interno& d;
  ~Vaga() { --d.pedidosEmCurso; }
};

} // namespace pedido_de_equipe_detalhe

base::Tarefa<void> atenderPedidoDeEquipe(PonteDoPc& ponte, std::shared_ptr<CanalDaPonte> canal) {
  using namespace pedido_de_equipe_detalhe;
  auto& d = ponte.interno();
  const auto& o = ponte.opcoes();
  try {
    auto p = std::make_shared<PrimeiraLinha>();
    d.tarefas.disparar(prazo(o.esperaDoPedidoDeEquipe, p), "ponte: prazo do pedido de equipe");
    d.tarefas.disparar(lerPrimeira(canal, p), "ponte: pedido de equipe");
    co_await p->pronto.esperar();
    p->fim.cancelar();
    if (!p->chegou || !p->linha) throw std::runtime_error("sem pedido");
    if (p->linha->size() > pedido_de_equipe::kMaxPedido) throw std::runtime_error("pedido grande demais");
    const auto lido = PonteProtocolo::lerLinha(*p->linha);
    const JsonDaPonte pedido = lido ? *lido : JsonDaPonte::object();
    std::string equipe;
    if (const auto it = pedido.find("equipe"); it != pedido.end() && !it->is_null())
      equipe = it->is_string() ? it->get<std::string>() : it->dump();
    const auto op = pedido.find("op");
    const bool ehEquipe = op != pedido.end() && op->is_string() && op->get<std::string>() == "equipe";
    if (!ehEquipe || !ponte.equipes().contains(equipe)) {
      erro(*canal, "sem_consentimento");
    } else if (const MotorParaPonte m = d.motor(); m.motor != "ligado" || !m.base) {
      erro(*canal, "motor_desligado");
    } else if (!cabe(d)) {
      erro(*canal, "falha");
    } else {
      ++d.pedidosEmCurso;
      Vaga vaga{d};
      JsonDaPonte corpo = JsonDaPonte::object();
      corpo["model"] = m.apelido;
      const auto mensagens = pedido.find("mensagens");
      corpo["messages"] =
          mensagens != pedido.end() && mensagens->is_array() ? *mensagens : JsonDaPonte::array();
      corpo["stream"] = true;
      corpo["chat_template_kwargs"] = JsonDaPonte{{"enable_thinking", false}};
      corpo["max_tokens"] = pedido_de_equipe::kMaxTokens;
      std::int64_t ultimoParcial = relogioMs();
      transporte::ClienteHttp cliente;
      transporte::PedidoHttp http("POST", transporte::semBarrasNoFim(*m.base) + "/chat/completions");
      http.cabecalho("Authorization", "Bearer " + m.chave);
      http.corpo(corpo.dump(), "application/json");
      auto envio = transporte::sendOrThrow(cliente, http, o.prazoDoMotor);
      auto resposta = co_await std::move(envio);
      if (resposta.status() != 200) {
        erro(*canal, "motor", resposta.status());
      } else {
        std::string texto;
        long pecas = 0;
        bool acabou = false;
        transporte::DivisorDeLinhas divisor;
        std::string resto;
        const auto porLinha = [&](std::string_view bruta) {
          if (acabou) return;
          const std::string linha = utf8Valido(bruta);
          if (linha.rfind("data:", 0) == 0) {
            const std::string carga = aparado(std::string_view(linha).substr(5));
            if (carga == "[DONE]") {
              acabou = true;
              return;
            }
            const std::string c = conteudoDe(carga);
            if (!c.empty()) {
              texto += c;
              ++pecas;
            }
          }
          if (relogioMs() - ultimoParcial > o.intervaloDoParcial.count()) {
            ultimoParcial = relogioMs();
            if (!canal->fechado()) {
              JsonDaPonte r = JsonDaPonte::object();
              r["op"] = "parcial";
              r["texto"] = texto;
              enviar(*canal, r);
            }
          }
        };
        auto pedacos = resposta.pedacos();
        while (!acabou) {
          auto pedaco = co_await pedacos.proximo();
          if (!pedaco) break;
          divisor.alimentar(*pedaco, porLinha);
        }
        if (!acabou) divisor.terminar(porLinha);
        JsonDaPonte r = JsonDaPonte::object();
        r["op"] = "fim";
        r["texto"] = texto;
        r["tokens"] = pecas;
        enviar(*canal, r);
      }
    }
  } catch (const std::exception& e) {
    g_message("[ponte] pedido de equipe: %s", e.what());
    erro(*canal, "falha");
  }
  co_await base::esperar(o.fimDoPedidoDeEquipe);
  auto f = canal->fechar();
  co_await std::move(f);
}

} // namespace zerezi
