#include "core/projetos/cliente_de_pasta.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/projetos/cliente_de_pasta_io.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace cpio = cliente_de_pasta_io;
using namespace std::chrono_literals;

ErroDePasta::ErroDePasta(std::string fonte, std::string resto)
    : std::runtime_error(fonte + resto), fonte_(std::move(fonte)), resto_(std::move(resto)), mensagem_(fonte_ + resto_) {}

std::string ErroDePasta::traduzida() const { return t(fonte_) + resto_; }

std::size_t AparelhoNaRede::Hash::operator()(const AparelhoNaRede& a) const {
  return std::hash<std::string>{}(a.endereco) * 31u + std::hash<int>{}(a.porta);
}

namespace cliente_de_pasta_io {

constexpr const char* kProbe = "ZEREZI-PASTA-PROCURA/1";
constexpr std::int64_t kTetoDaReferencia = 409600;
constexpr std::size_t kTetoDoRetrato = 262144;

constexpr const char* kNaoReconheceu =
    "O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo.";
constexpr const char* kForaDaPasta = "Esse caminho está fora da pasta compartilhada.";
constexpr const char* kNaoAchei = "Não achei esse arquivo no outro aparelho.";
constexpr const char* kRespondeu = "O outro aparelho respondeu ";
constexpr const char* kCodigoErrado = "Código errado. Confira o que está na tela do outro aparelho.";
constexpr const char* kParouDeCompartilhar = "O outro aparelho parou de compartilhar.";
constexpr const char* kNaoAlcancei = "Não alcancei esse aparelho. Os dois estão no mesmo wi-fi?";
constexpr const char* kNaoRespondeuATempo = "O outro aparelho não respondeu a tempo.";
constexpr const char* kPastaFechada = "A pasta em rede foi fechada neste aparelho. Abra-a de novo para continuar.";

void falhaDaPastaFechada() { throw ErroDePasta(kPastaFechada); }

[[noreturn]] void falhaDoStatus(int status) {
  switch (status) {
  case 401: throw ErroDePasta(kNaoReconheceu);
  case 403: throw ErroDePasta(kForaDaPasta);
  case 404: throw ErroDePasta(kNaoAchei);
  default: throw ErroDePasta(kRespondeu, std::to_string(status) + ".");
  }
}

// The text form of a wire value: a string as it is, anything else encoded.
std::string textoDoValor(const nlohmann::json& objeto, const char* campo) {
  auto it = objeto.find(campo);
  if (it == objeto.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

ItemArquivo itemDaPasta(const nlohmann::json& e) {
  if (!e.is_object()) throw nlohmann::json::type_error::create(302, "item is not an object", &e);
  ItemArquivo i;
  i.nome = textoDoValor(e, "nome");
  i.caminho = textoDoValor(e, "caminho");
  auto p = e.find("pasta");
  i.pasta = p != e.end() && p->is_boolean() && p->get<bool>();
  auto tam = e.find("tamanho");
  if (tam != e.end() && tam->is_number()) i.tamanho = static_cast<std::int64_t>(std::trunc(tam->get<double>()));
  return i;
}

const nlohmann::json& itensDe(const nlohmann::json& j) {
  const auto& itens = j.at("itens");
  if (!itens.is_array()) throw nlohmann::json::type_error::create(302, "\"itens\" is not a list", &itens);
  return itens;
}

nlohmann::json objetoDoTexto(const std::string& bytes) {
  auto j = nlohmann::json::parse(base::utf8Leniente(bytes));
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "answer is not an object", &j);
  return j;
}

std::vector<std::uint8_t> comoBytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

std::string sha256Hex(const std::string& texto) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string r(h);
  g_free(h);
  return r;
}

} // namespace cliente_de_pasta_io

// ---- requests ----

ClienteDePasta::ClienteDePasta(std::string host, int porta, std::string chave)
    : host_(std::move(host)), porta_(porta), chave_(std::move(chave)), http_(cpio::novaSessao()) {}

ClienteDePasta::~ClienteDePasta() {
  fechar();
  g_object_unref(http_);
}

void ClienteDePasta::fechar() {
  *fechado_ = true;
  soup_session_abort(http_);
}

// Nothing of `this` is read after the wait: the client may have been closed and freed meanwhile.
base::Tarefa<ClienteDePasta::Resposta> ClienteDePasta::pedir(Pedido pedido) {
  const std::shared_ptr<bool> fechado = fechado_;
  if (*fechado) cpio::falhaDaPastaFechada();
  pedido.chave = chave_;
  auto envio = cpio::enviar(http_, host_, porta_, std::move(pedido));
  Resposta r;
  try {
    r = co_await std::move(envio);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    if (*fechado) cpio::falhaDaPastaFechada();
    throw;
  }
  if (*fechado) cpio::falhaDaPastaFechada();
  r.fechado = fechado;
  if (r.status >= 400) cpio::falhaDoStatus(r.status);
  co_return r;
}

base::Tarefa<nlohmann::json> ClienteDePasta::pedirJson(Pedido pedido) {
  auto envio = pedir(std::move(pedido));
  Resposta r = co_await std::move(envio);
  auto leitura = cpio::lerCorpo(r, {});
  const std::string corpo = co_await std::move(leitura);
  co_return cpio::objetoDoTexto(corpo);
}

base::Tarefa<bool> ClienteDePasta::existe(std::string c) {
  auto envio = pedirJson({.metodo = "GET", .caminho = "/existe", .consulta = {{"c", c}}});
  const nlohmann::json j = co_await std::move(envio);
  auto it = j.find("existe");
  co_return it != j.end() && it->is_boolean() && it->get<bool>();
}

base::Tarefa<std::vector<ItemArquivo>> ClienteDePasta::listar(std::string c) {
  auto envio = pedirJson({.metodo = "GET", .caminho = "/listar", .consulta = {{"c", c}}});
  const nlohmann::json j = co_await std::move(envio);
  std::vector<ItemArquivo> r;
  for (const auto& e : cpio::itensDe(j)) r.push_back(cpio::itemDaPasta(e));
  co_return r;
}

base::Tarefa<std::vector<ItemArquivo>> ClienteDePasta::buscar(std::string c, std::string re) {
  auto envio = pedirJson({.metodo = "GET", .caminho = "/buscar", .consulta = {{"c", c}, {"re", re}, {"teto", "400"}}});
  const nlohmann::json j = co_await std::move(envio);
  std::vector<ItemArquivo> r;
  for (const auto& e : cpio::itensDe(j)) {
    ItemArquivo i = cpio::itemDaPasta(e);
    i.pasta = false;
    i.tamanho = 0;
    r.push_back(std::move(i));
  }
  co_return r;
}

base::Tarefa<ClienteDePasta::Bytes> ClienteDePasta::respostaLimitada(
    std::string caminho, std::vector<std::pair<std::string, std::string>> consulta, std::int64_t limite,
    std::chrono::milliseconds prazo, std::optional<std::string> raiz) {
  const auto fim = std::chrono::steady_clock::now() + prazo;
  const auto resta = [fim] { return std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()); };
  if (resta() <= 0ms) throw PrazoDaPastaEsgotado("reference_timeout");
  auto envio = pedir({.metodo = "GET", .caminho = std::move(caminho), .consulta = std::move(consulta), .limiteTotal = resta()});
  Resposta r = co_await std::move(envio);
  const auto acima = [&raiz]() -> void {
    if (raiz) throw std::runtime_error("reference_too_large");
    throw LimiteDeLeituraDaPasta();
  };
  std::exception_ptr falha;
  std::string corpo;
  try {
    if (raiz && (r.cabecalho("X-Zerezi-Reference-Checked") != "1" ||
                 r.cabecalho("X-Zerezi-Reference-Root") != cpio::sha256Hex(*raiz)))
      throw std::runtime_error("reference_peer_requires_update");
    if (auto declarado = r.tamanhoDeclarado(); declarado && *declarado > limite) acima();
    auto leitura = cpio::lerCorpo(r, {.maxBytes = static_cast<std::size_t>(limite),
                                    .fim = fim,
                                    .codigoDoPrazo = "reference_timeout",
                                    .acimaDoLimite = acima});
    corpo = co_await std::move(leitura);
  } catch (...) {
    falha = std::current_exception();
  }
  auto parar = cpio::pararCorpo(r);
  co_await std::move(parar);
  if (falha) std::rethrow_exception(falha);
  co_return cpio::comoBytes(corpo);
}

base::Tarefa<ClienteDePasta::Bytes> ClienteDePasta::lerBytes(std::string c, OpcoesDeLeituraDaPasta opcoes) {
  std::vector<std::pair<std::string, std::string>> consulta{{"c", c}};
  if (opcoes.raizDaReferencia) {
    if (!opcoes.maxBytes || *opcoes.maxBytes < 1 || *opcoes.maxBytes > cpio::kTetoDaReferencia || opcoes.raizDaReferencia->empty())
      throw std::runtime_error("reference_limit_invalid");
    consulta.emplace_back("reference_max", std::to_string(*opcoes.maxBytes));
    consulta.emplace_back("reference_root", *opcoes.raizDaReferencia);
  } else if (opcoes.maxBytes && *opcoes.maxBytes < 0) {
    throw std::invalid_argument("maxBytes");
  }
  if (!opcoes.maxBytes) {
    auto envio = pedir({.metodo = "GET", .caminho = "/ler", .consulta = std::move(consulta)});
    Resposta r = co_await std::move(envio);
    auto leitura = cpio::lerCorpo(r, {});
    const std::string corpo = co_await std::move(leitura);
    co_return cpio::comoBytes(corpo);
  }
  auto limitada = respostaLimitada("/ler", std::move(consulta), *opcoes.maxBytes, opcoes.prazoLeitura,
                                   std::move(opcoes.raizDaReferencia));
  co_return co_await std::move(limitada);
}

base::Tarefa<std::optional<ClienteDePasta::Bytes>> ClienteDePasta::lerBytesSeExistir(std::string c,
                                                                                       std::optional<std::int64_t> maxBytes) {
  try {
    auto leitura = lerBytes(std::move(c), {.maxBytes = maxBytes});
    Bytes b = co_await std::move(leitura);
    co_return b;
  } catch (const ErroDePasta& e) {
    if (e.mensagem().rfind("Não achei esse arquivo", 0) != 0) throw;
  }
  co_return std::nullopt;
}

base::Tarefa<std::vector<ItemArquivo>> ClienteDePasta::listarParaReferencia(std::string c, std::string raizDaReferencia,
                                                                            std::chrono::milliseconds prazo) {
  auto limitada = respostaLimitada("/listar",
                                   {{"c", c}, {"reference_max_items", "400"}, {"reference_root", raizDaReferencia}},
                                   cpio::kTetoDaReferencia, prazo, raizDaReferencia);
  const Bytes b = co_await std::move(limitada);
  // Strict: a listing with broken bytes is not a listing.
  const auto j = nlohmann::json::parse(b.begin(), b.end());
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "answer is not an object", &j);
  const auto& itens = cpio::itensDe(j);
  if (itens.size() > 400) throw std::runtime_error("reference_too_large");
  std::vector<ItemArquivo> r;
  for (const auto& e : itens) r.push_back(cpio::itemDaPasta(e));
  co_return r;
}

base::Tarefa<void> ClienteDePasta::gravarBytes(std::string c, Bytes bytes) {
  auto envio = pedir({.metodo = "POST", .caminho = "/gravar", .consulta = {{"c", c}},
                      .corpo = std::string(bytes.begin(), bytes.end())});
  Resposta r = co_await std::move(envio);
  auto leitura = cpio::lerCorpo(r, {});
  co_await std::move(leitura);
}

base::Tarefa<void> ClienteDePasta::mover(std::string de, std::string para) {
  auto envio = pedirJson({.metodo = "POST", .caminho = "/mover", .consulta = {{"de", de}, {"para", para}}});
  co_await std::move(envio);
}

base::Tarefa<void> ClienteDePasta::criarPasta(std::string c) {
  auto envio = pedirJson({.metodo = "POST", .caminho = "/criar-pasta", .consulta = {{"c", c}}});
  co_await std::move(envio);
}

base::Tarefa<void> ClienteDePasta::criarArquivo(std::string c) {
  auto envio = pedirJson({.metodo = "POST", .caminho = "/criar-arquivo", .consulta = {{"c", c}}});
  co_await std::move(envio);
}

base::Tarefa<void> ClienteDePasta::remover(std::string c) {
  auto envio = pedirJson({.metodo = "DELETE", .caminho = "/remover", .consulta = {{"c", c}}});
  co_await std::move(envio);
}

base::Tarefa<MetricasProjeto> ClienteDePasta::metricas(std::string c) {
  auto envio = pedirJson({.metodo = "GET", .caminho = "/metricas", .consulta = {{"c", c}}});
  co_return MetricasProjeto::fromMap(co_await std::move(envio));
}

base::Tarefa<nlohmann::json> ClienteDePasta::ola() {
  auto envio = pedirJson({.metodo = "GET", .caminho = "/ola"});
  co_return co_await std::move(envio);
}

base::Tarefa<nlohmann::json> ClienteDePasta::recursosDasTarefas() {
  auto envio = pedir({.metodo = "GET", .caminho = "/tarefas-recursos", .limiteResposta = 5s});
  Resposta r = co_await std::move(envio);
  std::exception_ptr falha;
  std::string corpo;
  try {
    auto leitura = cpio::lerCorpo(r, {.maxBytes = cpio::kTetoDoRetrato,
                                    .fim = std::chrono::steady_clock::now() + 7s,
                                    .codigoDoPrazo = "resource_snapshot_timeout",
                                    .acimaDoLimite = [] { throw std::runtime_error("resource_snapshot_too_large"); }});
    corpo = co_await std::move(leitura);
  } catch (...) {
    falha = std::current_exception();
  }
  auto parar = cpio::pararCorpo(r);
  co_await std::move(parar);
  if (falha) std::rethrow_exception(falha);
  auto j = nlohmann::json::parse(corpo);
  if (!j.is_object()) throw std::runtime_error("resource_snapshot_invalid");
  co_return j;
}

// ---- pairing ----

base::Tarefa<PareamentoDePasta> ClienteDePasta::parear(std::string codigo, std::string host, int porta) {
  // A client of its own, dropped whatever the outcome.
  base::ObjetoG<SoupSession> sessao(cpio::novaSessao());
  struct Abortar {
    SoupSession* s;
    ~Abortar() { soup_session_abort(s); }
  } abortar{sessao.get()};
  const auto fim = std::chrono::steady_clock::now() + 12s;
  nlohmann::json corpo;
  try {
    auto envio = cpio::enviar(sessao.get(), host, porta,
                            {.metodo = "POST",
                             .caminho = "/parear",
                             .corpo = nlohmann::json{{"codigo", base::aparar(codigo)}}.dump(),
                             .tipo = "application/json",
                             .limiteTotal = 12s});
    Resposta r = co_await std::move(envio);
    if (r.status == 403) throw ErroDePasta(cpio::kCodigoErrado);
    if (r.status == 503) throw ErroDePasta(cpio::kParouDeCompartilhar);
    if (r.status > 399) throw ErroDePasta(cpio::kRespondeu, std::to_string(r.status) + ".");
    auto leitura = cpio::lerCorpo(r, {.fim = fim, .codigoDoPrazo = "pasta_response_timeout"});
    const std::string texto = co_await std::move(leitura);
    corpo = cpio::objetoDoTexto(texto);
  } catch (const cpio::FalhaDeConexao&) {
    throw ErroDePasta(cpio::kNaoAlcancei);
  } catch (const PrazoDaPastaEsgotado&) {
    throw ErroDePasta(cpio::kNaoRespondeuATempo);
  }
  PareamentoDePasta p;
  p.aparelho = cpio::textoDoValor(corpo, "aparelho");
  p.pasta = cpio::textoDoValor(corpo, "pasta");
  p.raiz = cpio::textoDoValor(corpo, "raiz");
  p.cliente = std::make_unique<ClienteDePasta>(host, porta, cpio::textoDoValor(corpo, "chave"));
  co_return p;
}

// ---- discovery ----

int& ClienteDePasta::portaDeProcura() {
  static int porta = 47654;
  return porta;
}

std::vector<std::string> ClienteDePasta::enderecosDeTransmissao() {
  std::vector<std::string> r{"255.255.255.255", "127.0.0.1"};
  const auto juntar = [&r](std::string e) {
    if (std::find(r.begin(), r.end(), e) == r.end()) r.push_back(std::move(e));
  };
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) {
    g_debug("[pasta-rede] interfaces: %s", g_strerror(errno));
    return r;
  }
  for (ifaddrs* i = lista; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char texto[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, texto, sizeof texto)) continue;
    const std::string e = texto;
    if (e.rfind("169.254.", 0) == 0) continue;
    const auto ultimo = e.rfind('.');
    if (std::count(e.begin(), e.end(), '.') != 3 || ultimo == std::string::npos) continue;
    juntar(e.substr(0, ultimo) + ".255");
  }
  freeifaddrs(lista);
  return r;
}

namespace cliente_de_pasta_io {

// A reply to the probe, or nothing when it does not read as one.
std::optional<AparelhoNaRede> aparelhoDaResposta(const char* dados, gssize n, GSocketAddress* de) {
  if (!g_utf8_validate(dados, n, nullptr) || !G_IS_INET_SOCKET_ADDRESS(de)) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(dados, dados + n, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto porta = j.find("porta");
  if (porta == j.end() || !porta->is_number()) return std::nullopt;
  AparelhoNaRede a;
  a.porta = static_cast<int>(std::trunc(porta->get<double>()));
  if (a.porta == 0) return std::nullopt;
  a.aparelho = j.contains("aparelho") ? textoDoValor(j, "aparelho") : "?";
  a.pasta = textoDoValor(j, "pasta");
  gchar* endereco = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(de)));
  a.endereco = endereco;
  g_free(endereco);
  return a;
}

// The socket and its watch live exactly as long as one search.
struct ProcuraEmCurso {
  base::ObjetoG<GSocket> socket;
  GSource* fonte = nullptr;
  std::vector<AparelhoNaRede> achados;

  ~ProcuraEmCurso() {
    if (fonte) {
      g_source_destroy(fonte);
      g_source_unref(fonte);
    }
    if (socket) g_socket_close(socket.get(), nullptr);
  }

  static gboolean aoLer(GSocket* s, GIOCondition, gpointer dado) {
    auto* p = static_cast<ProcuraEmCurso*>(dado);
    char buffer[8192];
    for (;;) {
      GSocketAddress* de = nullptr;
      GError* erro = nullptr;
      const gssize n = g_socket_receive_from(s, &de, buffer, sizeof buffer, nullptr, &erro);
      if (n < 0) {
        if (!g_error_matches(erro, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK))
          g_debug("[pasta-rede] socket da procura: %s", erro->message);
        g_error_free(erro);
        break;
      }
      if (auto a = aparelhoDaResposta(buffer, n, de); a && std::find(p->achados.begin(), p->achados.end(), *a) == p->achados.end())
        p->achados.push_back(std::move(*a));
      if (de) g_object_unref(de);
    }
    return G_SOURCE_CONTINUE;
  }
};

} // namespace cliente_de_pasta_io

base::Tarefa<std::vector<AparelhoNaRede>> ClienteDePasta::procurar() {
  cpio::ProcuraEmCurso procura;
  try {
    GError* erro = nullptr;
    procura.socket.reset(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, &erro));
    if (!procura.socket) throw std::runtime_error(cpio::mensagemDoErro(erro));
    GSocket* s = procura.socket.get();
    g_socket_set_blocking(s, FALSE);
    g_socket_set_broadcast(s, TRUE);
    base::ObjetoG<GInetAddress> qualquer(g_inet_address_new_any(G_SOCKET_FAMILY_IPV4));
    base::ObjetoG<GSocketAddress> local(g_inet_socket_address_new(qualquer.get(), 0));
    if (!g_socket_bind(s, local.get(), TRUE, &erro)) throw std::runtime_error(cpio::mensagemDoErro(erro));
    procura.fonte = g_socket_create_source(s, G_IO_IN, nullptr);
    g_source_set_callback(procura.fonte, G_SOURCE_FUNC(+[](GSocket* so, GIOCondition c, gpointer d) -> gboolean {
                            return cpio::ProcuraEmCurso::aoLer(so, c, d);
                          }),
                          &procura, nullptr);
    g_source_attach(procura.fonte, g_main_context_get_thread_default());
    const std::size_t tamanho = std::char_traits<char>::length(cpio::kProbe);
    for (const auto& e : enderecosDeTransmissao()) {
      base::ObjetoG<GSocketAddress> destino(g_inet_socket_address_new_from_string(e.c_str(), static_cast<guint>(portaDeProcura())));
      if (!destino) continue;
      GError* falhaDoEnvio = nullptr;
      if (g_socket_send_to(s, destino.get(), cpio::kProbe, tamanho, nullptr, &falhaDoEnvio) < 0) g_error_free(falhaDoEnvio);
    }
    co_await base::esperar(2000ms);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[pasta-rede] procura: %s", e.what());
  }
  std::vector<AparelhoNaRede> r = std::move(procura.achados);
  std::stable_sort(r.begin(), r.end(), [](const AparelhoNaRede& a, const AparelhoNaRede& b) {
    return base::minusculas(a.aparelho) < base::minusculas(b.aparelho);
  });
  co_return r;
}

// ---- one client per LAN project ----

PastasEmRede& PastasEmRede::instance() {
  static PastasEmRede pastas;
  return pastas;
}

std::shared_ptr<ClienteDePasta> PastasEmRede::de(const Projeto* projeto) {
  if (!projeto || projeto->onde != OndeMora::rede || projeto->ficha.empty()) return nullptr;
  auto& cliente = clientes_[projeto->nome];
  if (!cliente) cliente = std::make_shared<ClienteDePasta>(projeto->host, projeto->porta, projeto->ficha);
  return cliente;
}

void PastasEmRede::fechar(const std::string& nome) {
  auto it = clientes_.find(nome);
  if (it == clientes_.end()) return;
  auto cliente = std::move(it->second);
  clientes_.erase(it);
  cliente->fechar();
}

} // namespace zerezi
