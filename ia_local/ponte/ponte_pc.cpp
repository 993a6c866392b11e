#include "ia_local/ponte/ponte_pc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/ponte/pedido_de_equipe.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"
#include "ia_local/ponte/ponte_pc_interno.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "ia_local/ponte/sessao_no_pc.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace ponte_pc_detalhe {

std::string textoDe(const JsonDaPonte& j, const char* chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::int64_t inteiroDe(const JsonDaPonte& j, const char* chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return 0;
  if (!it->is_number()) throw std::runtime_error(std::string(chave) + ": não é um número");
  return static_cast<std::int64_t>(it->get<double>());
}

std::string textoEstrito(const JsonDaPonte& j, const char* chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(std::string(chave) + ": não é um texto");
  return it->get<std::string>();
}

// Writes `texto` to `destino` through a ".tmp" that is private from its
// first byte: the file holds the bridge's private key.
void gravarPrivado(const fs::path& destino, const std::string& texto) {
  std::error_code ec;
  fs::create_directories(destino.parent_path(), ec);
  const std::string tmp = destino.string() + ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error(tmp + ": " + std::strerror(errno));
  std::size_t feito = 0;
  while (feito < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw std::runtime_error(tmp + ": " + std::strerror(e));
    }
    feito += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw std::runtime_error(tmp + ": " + std::strerror(errno));
  fs::rename(tmp, destino);
}

base::Tarefa<void> rodarEscuta(std::shared_ptr<EscutaDoPc> escuta) { co_await escuta->iniciar(); }

} // namespace ponte_pc_detalhe

using ponte_pc_detalhe::inteiroDe;
using ponte_pc_detalhe::textoDe;
using ponte_pc_detalhe::textoEstrito;

JsonDaPonte AparelhoPareado::toJson() const {
  JsonDaPonte j = JsonDaPonte::object();
  j["id"] = id;
  j["nome"] = nome;
  j["pub"] = primitivas::b64(pub);
  j["criado"] = criado;
  j["visto"] = visto;
  j["via"] = via;
  return j;
}

AparelhoPareado AparelhoPareado::fromJson(const JsonDaPonte& j) {
  if (!j.is_object()) throw std::runtime_error("aparelho: não é um objeto");
  AparelhoPareado a;
  const auto id = j.find("id");
  if (id == j.end() || !id->is_string()) throw std::runtime_error("aparelho: id");
  a.id = id->get<std::string>();
  a.nome = textoEstrito(j, "nome");
  const std::string pub = textoEstrito(j, "pub");
  if (!primitivas::deB64(pub, a.pub)) throw std::runtime_error("aparelho: pub");
  a.criado = inteiroDe(j, "criado");
  a.visto = inteiroDe(j, "visto");
  a.via = textoEstrito(j, "via");
  return a;
}

PonteDoPc::Interno::~Interno() { fecharRede(); }

PonteDoPc::PonteDoPc(LigarOuDesligar ligarIa, Retrato retrato, Motor motor) : d_(std::make_unique<Interno>(*this)) {
  d_->ligarIa = std::move(ligarIa);
  d_->retrato = std::move(retrato);
  d_->motor = std::move(motor);
}
PonteDoPc::~PonteDoPc() = default;

void PonteDoPc::definirOpcoes(OpcoesDaPonte opcoes) { d_->opcoes = opcoes; }
const OpcoesDaPonte& PonteDoPc::opcoes() const { return d_->opcoes; }

base::Tarefa<void> PonteDoPc::carregar(std::string pasta) {
  const fs::path arquivo = fs::path(pasta) / "ponte.json";
  d_->arquivo = arquivo.string();
  auto ler = base::emTrabalhador([arquivo]() -> std::optional<std::string> {
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return std::nullopt;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error("não foi possível abrir");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  });
  std::optional<std::string> texto;
  try {
    texto = co_await std::move(ler);
  } catch (const std::exception& e) {
    g_message("[ponte] ponte.json ilegível: %s", e.what());
  }
  if (texto) {
    try {
      const auto j = JsonDaPonte::parse(*texto);
      if (!j.is_object()) throw std::runtime_error("não é um objeto");
      const auto verdade = [&j](const char* k) {
        const auto it = j.find(k);
        return it != j.end() && it->is_boolean() && it->get<bool>();
      };
      usarNoCelular_ = verdade("usarNoCelular");
      controleRemoto_ = verdade("controleRemoto");
      pc_ = textoDe(j, "pc");
      const std::string k = textoDe(j, "k");
      std::string privada;
      if (!k.empty() && !primitivas::deB64(k, privada)) throw std::runtime_error("k não é base64");
      d_->privada = privada;
      if (const auto it = j.find("aparelhos"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("aparelhos não é uma lista");
        std::vector<AparelhoPareado> lidos;
        for (const auto& e : *it)
          if (e.is_object()) lidos.push_back(AparelhoPareado::fromJson(e));
        aparelhos_ = std::move(lidos);
      }
      if (const auto it = j.find("equipes"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::runtime_error("equipes não é uma lista");
        for (const auto& e : *it) equipes_.insert(e.is_string() ? e.get<std::string>() : e.dump());
      }
    } catch (const std::exception& e) {
      g_message("[ponte] ponte.json ilegível: %s", e.what());
    }
  }
  // The public key is worked out at its first use: the key agreement's
  // library stays out of a window whose bridge never comes up.
  publica_.clear();
  if (pc_.empty() || d_->privada.size() != 32) {
    // The old devices stay listed but paired with the old identity. A
    // private key is its 32-byte seed, so the kernel's random bytes are one.
    primitivas::apagar(d_->privada);
    d_->privada = PonteCripto::aleatorio(32);
    pc_ = primitivas::b64(PonteCripto::aleatorio(12));
    auto s = salvar();
    co_await std::move(s);
  }
  notifyListeners();
}

const std::string& PonteDoPc::publica() const {
  if (publica_.empty() && d_->privada.size() == 32) publica_ = PonteCripto::publicaDe(d_->privada);
  return publica_;
}

base::Tarefa<void> PonteDoPc::salvar() {
  if (d_->arquivo.empty()) co_return;
  JsonDaPonte j = JsonDaPonte::object();
  j["usarNoCelular"] = usarNoCelular_;
  j["controleRemoto"] = controleRemoto_;
  j["pc"] = pc_;
  j["k"] = primitivas::b64(d_->privada);
  JsonDaPonte lista = JsonDaPonte::array();
  for (const auto& a : aparelhos_) lista.push_back(a.toJson());
  j["aparelhos"] = std::move(lista);
  j["equipes"] = JsonDaPonte(std::vector<std::string>(equipes_.begin(), equipes_.end()));
  std::string texto = j.dump(2);
  const std::uint64_t geracao = ++d_->geracao;
  auto gravacao = d_->gravacao;
  const fs::path destino = d_->arquivo;
  auto gravar = base::emTrabalhador([texto = std::move(texto), geracao, gravacao, destino]() mutable {
    std::lock_guard trava(gravacao->trava);
    // A later state already went out; writing this one would undo it.
    if (geracao > gravacao->escrita) {
      gravacao->escrita = geracao;
      ponte_pc_detalhe::gravarPrivado(destino, texto);
    }
    primitivas::apagar(texto);
  });
  try {
    co_await std::move(gravar);
  } catch (const std::exception& e) {
    g_message("[ponte] salvar: %s", e.what());
  }
}

// ---- applying the switches ----

void PonteDoPc::sincronizar(bool iaAtiva) {
  naRede_ = usarNoCelular_ && iaAtiva;
  d_->deveSubir = usarNoCelular_ && (iaAtiva || controleRemoto_);
  ++d_->pendentes;
  if (d_->aplicando) return;
  d_->aplicando = true;
  d_->tarefas.disparar(d_->correrAplicacoes(), "ponte: aplicar");
}

base::Tarefa<void> PonteDoPc::Interno::correrAplicacoes() {
  while (pendentes > 0) {
    --pendentes;
    try {
      auto t = aplicar();
      co_await std::move(t);
    } catch (const std::exception& e) {
      g_message("[ponte] aplicar: %s", e.what());
    }
  }
  aplicando = false;
  auto esperando = std::move(quemEspera);
  quemEspera.clear();
  for (auto& s : esperando) s->disparar();
}

base::Tarefa<void> PonteDoPc::aplicado() {
  if (!d_->aplicando) co_return;
  auto s = std::make_shared<base::Sinal>();
  d_->quemEspera.push_back(s);
  co_await s->esperar();
}

base::Tarefa<void> PonteDoPc::Interno::aplicar() {
  if (deveSubir && !dono.ativa_) {
    auto t = subir();
    co_await std::move(t);
  } else if (deveSubir) {
    ajustarRede();
    auto t = ajustarNuvem();
    co_await std::move(t);
  } else if (dono.ativa_) {
    auto t = descer();
    co_await std::move(t);
  }
}

base::Tarefa<void> PonteDoPc::Interno::subir() {
  dono.ativa_ = true;
  ajustarRede();
  auto t = ajustarNuvem();
  co_await std::move(t);
  dono.notifyListeners();
}

base::Tarefa<void> PonteDoPc::Interno::descer() {
  dono.ativa_ = false;
  fecharRede();
  auto velha = std::move(escuta);
  escuta.reset();
  const auto copia = sessoes;
  for (const auto& s : copia) {
    auto t = s->encerrar();
    co_await std::move(t);
  }
  if (velha) {
    auto t = velha->parar();
    co_await std::move(t);
  }
  convites.clear();
  dono.notifyListeners();
}

namespace ponte_pc_detalhe {

gboolean aoEntrar(GSocketService*, GSocketConnection* conexao, GObject*, gpointer dado) {
  static_cast<PonteDoPc::Interno*>(dado)->aceitar(conexao);
  return TRUE;
}

gboolean aoDatagrama(GSocket*, GIOCondition, gpointer dado) {
  static_cast<PonteDoPc::Interno*>(dado)->descoberta();
  return G_SOURCE_CONTINUE;
}

GSocketAddress* qualquerIpv4(int porta) {
  GInetAddress* qualquer = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(qualquer, static_cast<guint16>(porta));
  g_object_unref(qualquer);
  return a;
}

std::string textoDoEndereco(GSocketAddress* a) {
  if (!a || !G_IS_INET_SOCKET_ADDRESS(a)) return {};
  gchar* t = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(a)));
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

// Listens on `porta` on every IPv4 interface; the port it got, or -1.
int escutarTcp(GSocketService* servico, int porta, GError** erro) {
  GSocketAddress* a = qualquerIpv4(porta);
  GSocketAddress* efetivo = nullptr;
  const gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(servico), a, G_SOCKET_TYPE_STREAM,
                                                    G_SOCKET_PROTOCOL_TCP, nullptr, &efetivo, erro);
  g_object_unref(a);
  if (!ok) return -1;
  const int p = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(efetivo));
  g_object_unref(efetivo);
  return p;
}

} // namespace ponte_pc_detalhe

void PonteDoPc::Interno::ajustarRede() {
  using namespace ponte_pc_detalhe;
  if (!dono.naRede_) {
    fecharRede();
    return;
  }
  if (servico) return;
  GSocketService* s = g_socket_service_new();
  // Room for a burst of connections between two turns of the loop: past
  // the backlog the kernel drops a phone's connect and it retries a second
  // later, however fast strangers are let go here.
  g_socket_listener_set_backlog(G_SOCKET_LISTENER(s), 64);
  GError* erro = nullptr;
  int p = escutarTcp(s, opcoes.portaTcp, &erro);
  if (p < 0 && erro && erro->domain == G_IO_ERROR) {
    g_clear_error(&erro);
    p = escutarTcp(s, 0, &erro);
  }
  if (p < 0) {
    g_message("[ponte] porta TCP: %s", erro ? erro->message : "?");
    g_clear_error(&erro);
    g_object_unref(s);
    return;
  }
  g_signal_connect(s, "incoming", G_CALLBACK(aoEntrar), this);
  g_socket_service_start(s);
  servico = s;
  porta = p;

  GSocket* u = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  if (!u) return;
  GSocketAddress* a = qualquerIpv4(opcoes.portaDescoberta);
  const gboolean ok = g_socket_bind(u, a, TRUE, nullptr);
  g_object_unref(a);
  if (!ok) {
    g_object_unref(u);
    return;
  }
  g_socket_set_blocking(u, FALSE);
  udp = u;
  fonteUdp = g_socket_create_source(u, G_IO_IN, nullptr);
  g_source_set_callback(fonteUdp, G_SOURCE_FUNC(aoDatagrama), this, nullptr);
  g_source_attach(fonteUdp, nullptr);
}

void PonteDoPc::Interno::fecharRede() {
  if (servico) {
    g_signal_handlers_disconnect_by_data(servico, this);
    g_socket_service_stop(servico);
    g_socket_listener_close(G_SOCKET_LISTENER(servico));
    g_object_unref(std::exchange(servico, nullptr));
    porta = 0;
  }
  if (fonteUdp) {
    g_source_destroy(fonteUdp);
    g_source_unref(std::exchange(fonteUdp, nullptr));
  }
  if (udp) {
    g_socket_close(udp, nullptr);
    g_object_unref(std::exchange(udp, nullptr));
  }
}

void PonteDoPc::Interno::aceitar(GSocketConnection* conexao) {
  GSocketAddress* remoto = g_socket_connection_get_remote_address(conexao, nullptr);
  const std::string endereco = ponte_pc_detalhe::textoDoEndereco(remoto);
  if (remoto) g_object_unref(remoto);
  if (endereco.empty() || !PonteProtocolo::enderecoPrivado(endereco)) {
    g_io_stream_close(G_IO_STREAM(conexao), nullptr, nullptr);
    return;
  }
  std::erase_if(estranhos, [](const Estranho& e) {
    const auto s = e.sessao.lock();
    return !s || s->fechada() || s->aparelho();
  });
  const auto abertas = std::count_if(sessoes.begin(), sessoes.end(), [](const auto& s) { return !s->fechada(); });
  if (estranhos.size() >= static_cast<std::size_t>(PonteDoPc::kMaxEstranhos) || abertas >= PonteDoPc::kMaxSessoes) {
    // Full of paired devices: the newcomer is the one turned away.
    if (estranhos.empty()) {
      g_io_stream_close(G_IO_STREAM(conexao), nullptr, nullptr);
      return;
    }
    dispensarUmEstranho();
  }
  auto s = novaSessao(std::make_shared<CanalTcp>(conexao));
  estranhos.push_back({s, endereco});
}

// The oldest stranger of the address that holds the most: one peer opening
// connections in a loop pushes out its own, not a phone midway to its hello.
void PonteDoPc::Interno::dispensarUmEstranho() {
  std::map<std::string, int> porEndereco;
  int maximo = 0;
  for (const auto& e : estranhos) maximo = std::max(maximo, ++porEndereco[e.endereco]);
  const auto it = std::find_if(estranhos.begin(), estranhos.end(),
                               [&](const Estranho& e) { return porEndereco[e.endereco] == maximo; });
  const auto s = it->sessao.lock();
  estranhos.erase(it);
  if (s) tarefas.disparar(s->encerrar(), "ponte: dispensar estranho");
}

std::optional<std::string> PonteDoPc::respostaDaDescoberta(std::string_view pc, std::string_view datagrama,
                                                           std::string_view origem, std::optional<int> porta) {
  if (!porta || !PonteProtocolo::enderecoPrivado(origem)) return std::nullopt;
  gchar* valido = g_utf8_make_valid(datagrama.data(), static_cast<gssize>(datagrama.size()));
  const std::string texto = valido;
  g_free(valido);
  const std::string marca = PonteProtocolo::marcaDoPc(pc);
  if (texto != "VKP?" + marca) return std::nullopt;
  return "VKP!" + marca + ":" + std::to_string(*porta);
}

void PonteDoPc::Interno::descoberta() {
  for (;;) {
    if (!udp) return;
    char buf[512];
    GSocketAddress* origem = nullptr;
    const gssize n = g_socket_receive_from(udp, &origem, buf, sizeof buf, nullptr, nullptr);
    if (n < 0) return;
    const std::string endereco = ponte_pc_detalhe::textoDoEndereco(origem);
    std::optional<int> p;
    if (servico) p = porta;
    const auto resposta =
        respostaDaDescoberta(dono.pc_, std::string_view(buf, static_cast<std::size_t>(n)), endereco, p);
    if (resposta && udp) g_socket_send_to(udp, origem, resposta->data(), resposta->size(), nullptr, nullptr);
    if (origem) g_object_unref(origem);
  }
}

base::Tarefa<void> PonteDoPc::Interno::ajustarNuvem() {
  auto pedir = credencialDaConta();
  const auto credencial = co_await std::move(pedir);
  dono.comConta_ = credencial.has_value();
  const std::vector<std::string> equipes(dono.equipes_.begin(), dono.equipes_.end());
  if (credencial) {
    if (escuta && escuta->repasse().baseUrl() == credencial->baseUrl &&
        escuta->repasse().chave() == credencial->chave) {
      escuta->definirNome(dono.nome());
      escuta->definirEquipes(equipes);
      co_return;
    }
    if (auto velha = std::move(escuta)) {
      escuta.reset();
      auto t = velha->parar();
      co_await std::move(t);
    }
    auto nova = std::make_shared<EscutaDoPc>(
        [this](std::shared_ptr<CanalNuvemPc> canal) {
          if (canal->nome().rfind("eq:", 0) == 0)
            pedidoDaEquipe(std::move(canal));
          else
            novaSessao(std::move(canal));
        },
        equipes, dono.nome(), dono.pc_, std::make_unique<RepasseDaPonte>(credencial->baseUrl, credencial->chave));
    nova->aoMudar = [this] { dono.notifyListeners(); };
    if (opcoes.prepararEscuta) opcoes.prepararEscuta(*nova);
    escuta = nova;
    tarefas.disparar(ponte_pc_detalhe::rodarEscuta(nova), "ponte: escuta do repasse");
  } else if (auto velha = std::move(escuta)) {
    escuta.reset();
    auto t = velha->parar();
    co_await std::move(t);
  }
  dono.notifyListeners();
}

namespace ponte_pc_detalhe {
base::Tarefa<void> rodarSessao(PonteDoPc::Interno* d, std::shared_ptr<SessaoNoPc> s) {
  try {
    auto t = s->rodar();
    co_await std::move(t);
  } catch (const std::exception& e) {
    g_message("[ponte] sessão: %s", e.what());
  }
  d->sessoes.erase(s);
  d->dono.notifyListeners();
}
} // namespace ponte_pc_detalhe

std::shared_ptr<SessaoNoPc> PonteDoPc::Interno::novaSessao(std::shared_ptr<CanalDaPonte> canal) {
  auto s = std::make_shared<SessaoNoPc>(dono, std::move(canal));
  sessoes.insert(s);
  dono.notifyListeners();
  tarefas.disparar(ponte_pc_detalhe::rodarSessao(this, s), "ponte: sessão");
  return s;
}

void PonteDoPc::Interno::pedidoDaEquipe(std::shared_ptr<CanalDaPonte> canal) {
  tarefas.disparar(atenderPedidoDeEquipe(dono, std::move(canal)), "ponte: pedido de equipe");
}

void PonteDoPc::Interno::anunciarNovoAparelho(const std::string& nome) {
  const auto copia = ouvintesNovos;
  for (const auto& [id, f] : copia) f(nome);
}

// ---- operations ----

base::Tarefa<void> PonteDoPc::definirUsarNoCelular(bool valor, bool iaAtiva) {
  usarNoCelular_ = valor;
  auto t = _guardarEAplicar(iaAtiva);
  co_await std::move(t);
}

base::Tarefa<void> PonteDoPc::definirControleRemoto(bool valor, bool iaAtiva) {
  controleRemoto_ = valor;
  auto t = _guardarEAplicar(iaAtiva);
  co_await std::move(t);
}

// A switch changed: it is stored, applied, then told.
base::Tarefa<void> PonteDoPc::_guardarEAplicar(bool iaAtiva) {
  auto s = salvar();
  co_await std::move(s);
  sincronizar(iaAtiva);
  auto a = aplicado();
  co_await std::move(a);
  notifyListeners();
}

base::Tarefa<void> PonteDoPc::definirEquipe(std::string id, bool permitida) {
  if (permitida)
    equipes_.insert(id);
  else
    equipes_.erase(id);
  auto s = salvar();
  co_await std::move(s);
  if (d_->escuta) d_->escuta->definirEquipes(std::vector<std::string>(equipes_.begin(), equipes_.end()));
  notifyListeners();
}

base::Tarefa<ConviteDaPonte> PonteDoPc::novoConvite() {
  d_->convites.clear();
  ConviteDaPonte c;
  c.pc = pc_;
  c.n = nome();
  c.k = publica();
  c.s = PonteCripto::aleatorio(16);
  auto e = PonteProtocolo::enderecosLocais(portaEmUso().value_or(ponte::kPortaTcp));
  c.e = co_await std::move(e);
  c.x = ponte::agoraMs() + kVidaDoConviteMs;
  // Another invite may have been asked for while the addresses were read.
  d_->convites.clear();
  d_->convites.emplace_back(primitivas::b64(c.s), c);
  co_return c;
}

void PonteDoPc::cancelarConvites() { d_->convites.clear(); }

base::Tarefa<void> PonteDoPc::revogar(std::string id) {
  std::erase_if(aparelhos_, [&id](const AparelhoPareado& a) { return a.id == id; });
  auto s = salvar();
  co_await std::move(s);
  const auto copia = d_->sessoes;
  for (const auto& sessao : copia)
    if (sessao->aparelho() && sessao->aparelho()->id == id) {
      auto t = sessao->revogar();
      co_await std::move(t);
    }
  notifyListeners();
}

const AparelhoPareado* PonteDoPc::_aparelho(const std::string& id) const {
  for (const auto& a : aparelhos_)
    if (a.id == id) return &a;
  return nullptr;
}

void PonteDoPc::_registrarVisto(const std::string& id, const std::string& via) {
  AparelhoPareado* a = nullptr;
  for (auto& e : aparelhos_)
    if (e.id == id) {
      a = &e;
      break;
    }
  if (!a) return;
  const std::int64_t agora = ponte::agoraMs();
  const bool gravar = agora - a->visto > 60'000 || via != a->via;
  a->visto = agora;
  a->via = via;
  if (gravar) d_->tarefas.disparar(salvar(), "ponte: salvar");
  notifyListeners();
}

base::Tarefa<void> PonteDoPc::encerrar() {
  d_->deveSubir = false;
  auto a = aplicado();
  co_await std::move(a);
  auto t = d_->descer();
  co_await std::move(t);
}

std::string PonteDoPc::nome() const {
  const char* h = g_get_host_name();
  if (!h || !*h) return "PC";
  return h;
}

std::optional<int> PonteDoPc::portaEmUso() const {
  if (!d_->servico) return std::nullopt;
  return d_->porta;
}
std::size_t PonteDoPc::sessoesAtivas() const { return d_->sessoes.size(); }
const EscutaDoPc* PonteDoPc::escuta() const { return d_->escuta.get(); }

PonteDoPc::Id PonteDoPc::ouvirNovosAparelhos(std::function<void(const std::string&)> ouvinte) {
  const Id id = d_->proximoOuvinte++;
  d_->ouvintesNovos.emplace(id, std::move(ouvinte));
  return id;
}
void PonteDoPc::pararDeOuvirNovosAparelhos(Id id) { d_->ouvintesNovos.erase(id); }

} // namespace zerezi
