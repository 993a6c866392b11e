#include "ia_local/ponte/sessao_no_pc.hpp"

#include <chrono>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_cripto.hpp"
#include "ia_local/ponte/ponte_pc_interno.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace sessao_no_pc_detalhe {

std::int64_t relogioMs() { return g_get_monotonic_time() / 1000; }

std::string texto(const JsonDaPonte& j, const char* chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string aparado(const std::string& s) {
  const auto ini = s.find_first_not_of(" \t\r\n\f\v");
  if (ini == std::string::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(ini, fim - ini + 1);
}

// The first `n` characters of a UTF-8 text.
std::string primeiros(const std::string& s, std::size_t n) {
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string v = valido;
  g_free(valido);
  if (g_utf8_strlen(v.c_str(), -1) <= static_cast<glong>(n)) return v;
  const char* fim = g_utf8_offset_to_pointer(v.c_str(), static_cast<glong>(n));
  return v.substr(0, static_cast<std::size_t>(fim - v.c_str()));
}

} // namespace sessao_no_pc_detalhe

// Turns bytes arriving in pieces into valid UTF-8, holding back a
// sequence cut at the end of a piece.
class DecodificadorUtf8 {
public:
  std::string alimentar(std::string_view bytes) {
    resto_.append(bytes);
    std::size_t corte = resto_.size();
    for (std::size_t volta = 1; volta <= 4 && volta <= resto_.size(); ++volta) {
      const auto b = static_cast<unsigned char>(resto_[resto_.size() - volta]);
      if ((b & 0xC0) == 0x80) continue;
      const std::size_t precisa = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (precisa > volta) corte = resto_.size() - volta;
      break;
    }
    std::string saida = valido(std::string_view(resto_).substr(0, corte));
    resto_.erase(0, corte);
    return saida;
  }
  std::string terminar() {
    std::string saida = valido(resto_);
    resto_.clear();
    return saida;
  }
  static std::string valido(std::string_view v) {
    if (v.empty()) return {};
    gchar* t = g_utf8_make_valid(v.data(), static_cast<gssize>(v.size()));
    std::string s = t;
    g_free(t);
    return s;
  }

private:
  std::string resto_;
};

using sessao_no_pc_detalhe::relogioMs;
using sessao_no_pc_detalhe::texto;

SessaoNoPc::SessaoNoPc(PonteDoPc& ponte, std::shared_ptr<CanalDaPonte> canal)
    : ponte_(ponte), canal_(std::move(canal)) {
  soControle_ = canal_->via() == "nuvem" && canal_->nome().rfind("ctl:", 0) == 0;
  canal_->limitarLinhas(kLinhaAntesDoOla);
}
SessaoNoPc::~SessaoNoPc() = default;

void SessaoNoPc::disparar(base::Tarefa<void> t, const char* oque) {
  ponte_.interno().tarefas.disparar(std::move(t), oque);
}

base::Tarefa<void> SessaoNoPc::rodar() {
  auto eu = shared_from_this();
  inicio_ = relogioMs();
  disparar(vigiar(), "ponte: relógio da sessão");
  while (!fechada_) {
    auto proxima = canal_->proximaLinha();
    auto linha = co_await std::move(proxima);
    if (!linha) break;
    tratarLinha(*linha);
  }
  auto t = encerrar();
  co_await std::move(t);
}

// One timer for both limits: the hello's and the idle one.
base::Tarefa<void> SessaoNoPc::vigiar() {
  auto eu = shared_from_this();
  const auto& o = ponte_.opcoes();
  while (!fechada_) {
    std::int64_t limite = INT64_MAX;
    if (!cifra_) limite = inicio_ + o.prazoDoOla.count();
    if (ultimaLinha_) limite = std::min(limite, *ultimaLinha_ + o.ocioso.count());
    const std::int64_t agora = relogioMs();
    if (agora >= limite) {
      auto t = encerrar();
      co_await std::move(t);
      co_return;
    }
    const std::int64_t espera = std::min<std::int64_t>(limite - agora, 3'600'000);
    try {
      co_await base::esperar(std::chrono::milliseconds(espera), fim_);
    } catch (const base::TarefaCancelada&) {
      co_return;
    }
  }
}

void SessaoNoPc::tratarLinha(const std::string& linha) {
  if (fechada_ || despedida_) return;
  ultimaLinha_ = relogioMs();
  try {
    const auto j = PonteProtocolo::lerLinha(linha);
    if (!j) {
      disparar(encerrar(), "ponte: fechar sessão");
      return;
    }
    const std::string t = texto(*j, "t");
    if (!cifra_) {
      if (t == "ola")
        ola(*j);
      else if (t == "parear" && !soControle_)
        parear(*j);
      else
        disparar(encerrar(), "ponte: fechar sessão");
      return;
    }
    if (t != "q") {
      disparar(encerrar(), "ponte: fechar sessão");
      return;
    }
    operar(cifra_->abrir(texto(*j, "d")));
  } catch (const PonteCifraErro&) {
    disparar(encerrar(), "ponte: fechar sessão");
  } catch (const std::exception& e) {
    g_message("[ponte] sessão: %s", e.what());
    disparar(encerrar(), "ponte: fechar sessão");
  }
}

void SessaoNoPc::enviarClaro(const JsonDaPonte& linha) {
  if (!fechada_) canal_->enviar(PonteProtocolo::escreverLinha(linha));
}

void SessaoNoPc::enviar(const JsonDaPonte& payload) {
  if (!cifra_ || fechada_) return;
  cifra_->selarEEnviar(payload, [this](std::string selado) {
    JsonDaPonte q = JsonDaPonte::object();
    q["t"] = "q";
    q["d"] = std::move(selado);
    canal_->enviar(PonteProtocolo::escreverLinha(q));
  });
}

void SessaoNoPc::fecharDepois(std::chrono::milliseconds atraso) {
  despedida_ = true;
  auto eu = shared_from_this();
  auto fechar = [](std::shared_ptr<SessaoNoPc> s, std::chrono::milliseconds a) -> base::Tarefa<void> {
    co_await base::esperar(a);
    auto t = s->encerrar();
    co_await std::move(t);
  };
  disparar(fechar(eu, atraso), "ponte: fechar sessão");
}

void SessaoNoPc::recusar(const std::string& motivo) {
  JsonDaPonte r = JsonDaPonte::object();
  r["t"] = "recusa";
  r["motivo"] = motivo;
  enviarClaro(r);
  fecharDepois(ponte_.opcoes().antesDeFecharRecusa);
}

JsonDaPonte SessaoNoPc::estadoSemEnderecos() const {
  const MotorParaPonte m = ponte_.interno().motor();
  JsonDaPonte e = JsonDaPonte::object();
  e["op"] = "estado";
  e["nome"] = ponte_.nome();
  e["motor"] = m.motor;
  e["modelo"] = (m.motor == "ligado" && m.base) ? m.apelido : std::string();
  if (const auto p = ponte_.portaEmUso())
    e["porta"] = *p;
  else
    e["porta"] = nullptr;
  e["controle"] = ponte_.controleRemoto();
  return e;
}

base::Tarefa<JsonDaPonte> SessaoNoPc::estado(bool comEnderecos) {
  JsonDaPonte e = estadoSemEnderecos();
  if (comEnderecos) {
    auto t = PonteProtocolo::enderecosLocais(ponte_.portaEmUso().value_or(ponte::kPortaTcp));
    e["enderecos"] = co_await std::move(t);
  }
  co_return e;
}

void SessaoNoPc::ola(const JsonDaPonte& j) {
  if (texto(j, "pc") != ponte_.pc()) return recusar("outro_pc");
  const AparelhoPareado* a = ponte_._aparelho(texto(j, "ap"));
  if (!a) return recusar("revogado");
  std::string nc;
  if (!primitivas::deB64(texto(j, "nc"), nc) || nc.size() != 16) {
    disparar(encerrar(), "ponte: fechar sessão");
    return;
  }
  const std::string ns = PonteCripto::aleatorio(16);
  std::string segredo = PonteCripto::segredoDoAparelho(a->id, ponte_.interno().privada, ponte_.pc(), a->pub);
  cifra_ = std::make_unique<SessaoCifrada>(nc, ns, segredo, true);
  primitivas::apagar(segredo);
  aparelho_ = *a;
  canal_->limitarLinhas(ponte::kMaxLinha);
  JsonDaPonte r = JsonDaPonte::object();
  r["t"] = "ola";
  r["ns"] = primitivas::b64(ns);
  enviarClaro(r);
  enviar(estadoSemEnderecos());
  ponte_._registrarVisto(aparelho_->id, canal_->via());
}

void SessaoNoPc::parear(const JsonDaPonte& j) {
  auto& d = ponte_.interno();
  if (texto(j, "pc") != ponte_.pc()) return recusar("outro_pc");
  const std::string ap = texto(j, "ap");
  std::string chaveDoAparelho;
  const bool pubOk = primitivas::deB64(texto(j, "pub"), chaveDoAparelho);
  if (ap.empty() || ap.size() > 64 || !pubOk || chaveDoAparelho.size() != 32) {
    disparar(encerrar(), "ponte: fechar sessão");
    return;
  }
  const std::string selo = texto(j, "selo");
  const std::int64_t agora = ponte::agoraMs();
  const auto copia = d.convites;
  for (const auto& [chave, convite] : copia) {
    if (convite.x < agora) {
      std::erase_if(d.convites, [&](const auto& c) { return c.first == chave; });
      continue;
    }
    std::string k = PonteCripto::chaveDoPareamento(ap, d.privada, ponte_.pc(), chaveDoAparelho, convite.s);
    JsonDaPonte aberto;
    try {
      aberto = PonteCripto::abrir(k, selo, PonteCripto::aadDoPareamento(ponte_.pc(), ap));
    } catch (const PonteCifraErro&) {
      primitivas::apagar(k);
      continue;
    }
    std::erase_if(d.convites, [&](const auto& c) { return c.first == chave; });
    std::string nome = sessao_no_pc_detalhe::aparado(aberto.is_object() ? texto(aberto, "nome") : std::string());
    if (nome.empty()) nome = "Celular";
    nome = sessao_no_pc_detalhe::primeiros(nome, kMaxNome);
    AparelhoPareado novo;
    novo.id = ap;
    novo.nome = nome;
    novo.pub = chaveDoAparelho;
    novo.criado = novo.visto = agora;
    novo.via = canal_->via();
    auto& lista = d.aparelhos();
    std::erase_if(lista, [&ap](const AparelhoPareado& a) { return a.id == ap; });
    lista.push_back(novo);
    disparar(ponte_.salvar(), "ponte: salvar");
    d.anunciarNovoAparelho(nome);
    ponte_.notifyListeners();
    JsonDaPonte ok = JsonDaPonte::object();
    ok["ok"] = true;
    ok["nome"] = ponte_.nome();
    JsonDaPonte r = JsonDaPonte::object();
    r["t"] = "pareado";
    r["selo"] = PonteCripto::selar(k, ok, PonteCripto::aadDaResposta(ponte_.pc(), ap));
    primitivas::apagar(k);
    enviarClaro(r);
    fecharDepois(ponte_.opcoes().antesDeFecharPareamento);
    return;
  }
  recusar("convite");
}

void SessaoNoPc::operar(JsonDaPonte p) {
  if (!aparelho_ || !ponte_._aparelho(aparelho_->id)) {
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "revogado";
    enviar(r);
    disparar(encerrar(), "ponte: fechar sessão");
    return;
  }
  const std::string op = p.is_object() ? texto(p, "op") : std::string();
  if (soControle_ && op != "estado" && op != "maquina" && op != "motor" && op != "ping") {
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "erro";
    r["id"] = texto(p, "id");
    r["st"] = 403;
    r["tipo"] = "canal_controle";
    enviar(r);
    return;
  }
  if (op == "ping") {
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "pong";
    enviar(r);
  } else if (op == "cancelar") {
    const auto it = chats_.find(texto(p, "id"));
    if (it != chats_.end()) {
      auto aborto = it->second.second;
      chats_.erase(it);
      aborto.cancelar();
    }
  } else if (op == "chat") {
    JsonDaPonte corpo = p.contains("corpo") ? p["corpo"] : JsonDaPonte();
    disparar(chat(texto(p, "id"), std::move(corpo)), "ponte: chat");
  } else if (op == "estado" || op == "maquina" || op == "motor") {
    disparar(responder(std::move(p)), "ponte: operação");
  }
}

base::Tarefa<void> SessaoNoPc::responder(JsonDaPonte p) {
  auto eu = shared_from_this();
  const std::string op = texto(p, "op");
  if (op == "estado") {
    auto t = estado(true);
    const JsonDaPonte e = co_await std::move(t);
    enviar(e);
  } else if (op == "maquina") {
    auto t = ponte_.interno().retrato();
    const JsonDaPonte retrato = co_await std::move(t);
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "maquina";
    if (retrato.is_object())
      for (const auto& [k, v] : retrato.items()) r[k] = v;
    enviar(r);
  } else {
    if (ponte_.controleRemoto()) {
      try {
        auto t = ponte_.interno().ligarIa(texto(p, "acao") == "ligar");
        co_await std::move(t);
      } catch (const std::exception& e) {
        g_message("[ponte] motor: %s", e.what());
      }
    }
    enviar(estadoSemEnderecos());
  }
}

bool SessaoNoPc::cabe() {
  const std::int64_t agora = ponte::agoraMs();
  while (!inicios_.empty() && inicios_.front() < agora - 60'000) inicios_.pop_front();
  if (chats_.size() >= static_cast<std::size_t>(kChatsEmCurso) ||
      inicios_.size() >= static_cast<std::size_t>(kChatsPorMinuto))
    return false;
  inicios_.push_back(agora);
  return true;
}

base::Tarefa<void> SessaoNoPc::chat(std::string id, JsonDaPonte corpo) {
  auto eu = shared_from_this();
  if (id.empty() || !corpo.is_object()) co_return;
  const auto erro = [this, &id](int st, const char* tipo) {
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "erro";
    r["id"] = id;
    r["st"] = st;
    r["tipo"] = tipo;
    enviar(r);
  };
  if (!cabe()) {
    erro(429, "limite");
    co_return;
  }
  const MotorParaPonte m = ponte_.interno().motor();
  if (m.motor != "ligado" || !m.base) {
    erro(503, "motor_desligado");
    co_return;
  }
  corpo["model"] = m.apelido;
  base::Cancelamento aborto;
  const std::uint64_t numero = ++numeroDoChat_;
  chats_.insert_or_assign(id, std::make_pair(numero, aborto));
  const auto emCurso = [this, &id, numero] {
    const auto it = chats_.find(id);
    return it != chats_.end() && it->second.first == numero;
  };
  bool falhou = false;
  try {
    transporte::ClienteHttp cliente;
    transporte::PedidoHttp pedido("POST", transporte::semBarrasNoFim(*m.base) + "/chat/completions", aborto);
    pedido.cabecalho("Authorization", "Bearer " + m.chave);
    pedido.corpo(corpo.dump(), "application/json");
    auto envio = transporte::sendOrThrow(cliente, pedido, ponte_.opcoes().prazoDoMotor);
    auto resposta = co_await std::move(envio);
    const std::string tipo = resposta.cabecalho("content-type");
    if (resposta.status() == 200 && tipo.find("event-stream") != std::string::npos) {
      DecodificadorUtf8 utf8;
      std::string buffer;
      std::size_t caracteres = 0;
      std::int64_t ultimo = relogioMs();
      const auto mandar = [&] {
        JsonDaPonte r = JsonDaPonte::object();
        r["op"] = "sse";
        r["id"] = id;
        r["x"] = buffer;
        enviar(r);
        buffer.clear();
        caracteres = 0;
        ultimo = relogioMs();
      };
      auto pedacos = resposta.pedacos();
      while (auto pedaco = co_await pedacos.proximo()) {
        const std::string t = utf8.alimentar(*pedaco);
        buffer += t;
        caracteres += static_cast<std::size_t>(g_utf8_strlen(t.data(), static_cast<gssize>(t.size())));
        if (caracteres > kPedacoSse || relogioMs() - ultimo >= kIntervaloSseMs) mandar();
        if (fechada_ || !emCurso()) throw base::TarefaCancelada();
      }
      buffer += utf8.terminar();
      if (!buffer.empty()) mandar();
    } else {
      auto ler = resposta.lerTudo();
      const std::string corpoDaResposta = co_await std::move(ler);
      JsonDaPonte r = JsonDaPonte::object();
      r["op"] = "resp";
      r["id"] = id;
      r["st"] = resposta.status();
      r["x"] = DecodificadorUtf8::valido(corpoDaResposta);
      enviar(r);
    }
    if (emCurso()) {
      JsonDaPonte r = JsonDaPonte::object();
      r["op"] = "fim";
      r["id"] = id;
      enviar(r);
    }
  } catch (const std::exception& e) {
    if (emCurso() && !fechada_) {
      g_message("[ponte] chat %s: %s", id.c_str(), e.what());
      falhou = true;
    }
  }
  if (falhou) erro(502, "motor");
  if (emCurso()) chats_.erase(id);
  aborto.cancelar();
}

base::Tarefa<void> SessaoNoPc::revogar() {
  auto eu = shared_from_this();
  if (cifra_ && !fechada_) {
    JsonDaPonte r = JsonDaPonte::object();
    r["op"] = "revogado";
    enviar(r);
  }
  auto t = encerrar();
  co_await std::move(t);
}

base::Tarefa<void> SessaoNoPc::encerrar() {
  if (fechada_) co_return;
  auto eu = shared_from_this();
  fechada_ = true;
  fim_.cancelar();
  auto chats = std::move(chats_);
  chats_.clear();
  for (auto& [id, chat] : chats) chat.second.cancelar();
  auto t = canal_->fechar();
  co_await std::move(t);
}

} // namespace zerezi
