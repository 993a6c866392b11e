#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/projetos/metricas_projeto.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/regex.hpp"
#include "core/pasta_rede/servidor_de_pasta_privado.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "data/preferencias/store.hpp"
#include "rede/guarda_do_servidor.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::string_view kSondaDaProcura = "ZEREZI-PASTA-PROCURA/1";
// Bodies are collected whole before the operation runs.
constexpr goffset kMaiorArquivoRecebido = goffset(256) << 20;
constexpr goffset kMaiorPedidoComum = 64 << 10;
constexpr std::size_t kBlocoDeLeitura = 64 << 10;

std::uint32_t servidorSorte(std::uint32_t teto) {
  // Uniform in 0..teto-1: values of the last partial range are drawn again.
  const std::uint32_t limite = UINT32_MAX - UINT32_MAX % teto;
  while (true) {
    std::uint32_t v = 0;
    if (::getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) throw std::runtime_error("getrandom falhou");
    if (v < limite) return v % teto;
  }
}

std::string servidorNovoCodigo() { return std::to_string(100000 + servidorSorte(900000)); }

std::string servidorNovaChave() {
  unsigned char bytes[24];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    throw std::runtime_error("getrandom falhou");
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string r;
  for (std::size_t i = 0; i < sizeof bytes; i += 3) {
    const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) r += kAlfabeto[(v >> k) & 63];
  }
  return r;
}

// Equal length, then every character, with no early exit.
bool servidorIguais(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diferenca = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diferenca == 0;
}

std::string servidorUltimoSegmento(const std::string& caminho) {
  const auto barra = caminho.rfind('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::string servidorNomeDoAparelho() { return g_get_host_name(); }

std::optional<std::string> servidorParametro(GHashTable* query, const char* nome) {
  if (!query) return std::nullopt;
  auto* v = static_cast<const char*>(g_hash_table_lookup(query, nome));
  if (!v) return std::nullopt;
  return std::string(v);
}


std::vector<std::uint8_t> servidorCorpo(SoupServerMessage* msg) {
  SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
  GBytes* b = soup_message_body_flatten(corpo);
  gsize n = 0;
  auto* d = static_cast<const std::uint8_t*>(g_bytes_get_data(b, &n));
  std::vector<std::uint8_t> r(d, d + n);
  g_bytes_unref(b);
  return r;
}

void servidorJson(SoupServerMessage* msg, const nlohmann::json& j) {
  const std::string texto = j.dump();
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, texto.data(),
                                   texto.size());
}

void servidorStatus(SoupServerMessage* msg, int status) { soup_server_message_set_status(msg, status, nullptr); }

void servidorCabecalhosDaReferencia(SoupServerMessage* msg, const std::string& raizDaReferencia) {
  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, raizDaReferencia.data(),
                                              static_cast<gssize>(raizDaReferencia.size()));
  auto* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "X-Zerezi-Reference-Checked", "1");
  soup_message_headers_replace(h, "X-Zerezi-Reference-Root", hash);
  g_free(hash);
}

// A request held open while its work runs elsewhere.
struct PedidoPendente {
  SoupServerMessage* msg = nullptr;
  std::shared_ptr<bool> acabou = std::make_shared<bool>(false);
  gulong aoAcabar = 0;
  std::uint64_t geracao = 0;

  PedidoPendente(SoupServerMessage* m, std::uint64_t g) : msg(SOUP_SERVER_MESSAGE(g_object_ref(m))), geracao(g) {
    aoAcabar = g_signal_connect_data(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
                                       *static_cast<std::shared_ptr<bool>*>(d)->get() = true;
                                     }),
                                     new std::shared_ptr<bool>(acabou),
                                     +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(d); },
                                     GConnectFlags(0));
    soup_server_message_pause(msg);
  }
  ~PedidoPendente() {
    g_signal_handler_disconnect(msg, aoAcabar);
    g_object_unref(msg);
  }
  PedidoPendente(const PedidoPendente&) = delete;
  PedidoPendente& operator=(const PedidoPendente&) = delete;
};

// A file sent as it is read, one block after the other was written.
struct EnvioDoArquivo {
  na_raiz::Descritor fd;
  std::int64_t resta = 0;
};

void servidorProximoBloco(SoupServerMessage* msg, EnvioDoArquivo* envio) {
  SoupMessageBody* corpo = soup_server_message_get_response_body(msg);
  if (envio->resta <= 0) {
    soup_message_body_complete(corpo);
    return;
  }
  std::vector<char> bloco(static_cast<std::size_t>(std::min<std::int64_t>(envio->resta, kBlocoDeLeitura)));
  ssize_t n = -1;
  do {
    n = ::read(envio->fd.get(), bloco.data(), bloco.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    // The file shrank meanwhile: the answer ends short and the peer sees it.
    envio->resta = 0;
    soup_message_body_complete(corpo);
    return;
  }
  envio->resta -= n;
  soup_message_body_append(corpo, SOUP_MEMORY_COPY, bloco.data(), static_cast<gsize>(n));
}

void servidorEnviarArquivo(SoupServerMessage* msg, servidor_pasta::Leitura leitura) {
  soup_server_message_set_status(msg, 200, nullptr);
  auto* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_set_content_type(h, "application/octet-stream", nullptr);
  soup_message_headers_set_content_length(h, leitura.tamanho);
  SoupMessageBody* corpo = soup_server_message_get_response_body(msg);
  soup_message_body_set_accumulate(corpo, FALSE);
  auto* envio = new EnvioDoArquivo{na_raiz::Descritor(leitura.fd), leitura.tamanho};
  g_signal_connect_data(msg, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* m, gpointer d) {
                          servidorProximoBloco(m, static_cast<EnvioDoArquivo*>(d));
                        }),
                        envio, +[](gpointer d, GClosure*) { delete static_cast<EnvioDoArquivo*>(d); },
                        GConnectFlags(0));
  servidorProximoBloco(msg, envio);
}

} // namespace

namespace {

bool servidorAutorizado(ServidorDePasta::Estado& e, SoupServerMessage* msg) {
  if (e.chave.empty()) return false;
  const char* v = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "authorization");
  std::string token;
  if (v) {
    std::string_view s(v);
    if (s.starts_with("Bearer ")) token = std::string(s.substr(7));
  }
  return servidorIguais(token, e.chave);
}

void servidorRenovarCodigo(ServidorDePasta::Estado& e, bool renovarChave) {
  e.codigo = servidorNovoCodigo();
  if (renovarChave) e.chave = servidorNovaChave();
  e.tentativasErradas = 0;
  e.codigoFeitoEm = std::chrono::steady_clock::now();
}

void servidorParear(ServidorDePasta::Estado& e, SoupServerMessage* msg, std::int64_t validadeMs,
                    int tentativasPorAparelho) {
  if (!e.servidor) return servidorStatus(msg, 503);
  const std::string candidato = servidor_pasta::codigoDoPareamento(servidorCorpo(msg));
  const char* host = soup_server_message_get_remote_host(msg);
  const std::string aparelho = host ? host : "";
  int& errosDaqui = e.errosPorAparelho[aparelho];
  const bool vencido = std::chrono::steady_clock::now() - e.codigoFeitoEm >= std::chrono::milliseconds(validadeMs);
  // A peer that guessed too often waits for a new share; an old code is no code.
  const bool certo = servidorIguais(candidato, e.codigo);
  if (certo && !vencido && errosDaqui < tentativasPorAparelho) {
    e.tentativasErradas = 0;
    servidorJson(msg, {{"chave", e.chave},
                       {"aparelho", servidorNomeDoAparelho()},
                       {"raiz", e.raiz},
                       {"pasta", servidorUltimoSegmento(e.raiz)}});
    return;
  }
  if (!certo) {
    ++errosDaqui;
    if (++e.tentativasErradas >= 3) {
      servidorRenovarCodigo(e, true);
      e.alteracoes.notifyListeners();
    }
  } else if (vencido) {
    servidorRenovarCodigo(e, false);
    e.alteracoes.notifyListeners();
  }
  servidorStatus(msg, 403);
}

base::Tarefa<void> servidorAtender(ServidorDePasta::Estado& e, std::shared_ptr<PedidoPendente> p,
                                   std::string caminho, GHashTable* consulta, std::string metodo) {
  SoupServerMessage* msg = p->msg;
  // The query table belongs to the server's callback: copy what is needed now.
  const std::string raiz = e.raiz;
  auto param = [&](const char* nome) { return servidorParametro(consulta, nome); };
  const auto c = param("c"), de = param("de"), para = param("para"), re = param("re"), teto = param("teto"),
             maxItens = param("reference_max_items"), maxBytes = param("reference_max"),
             raizRef = param("reference_root");
  g_hash_table_unref(consulta);
  std::vector<std::uint8_t> corpo;
  if (caminho == "/gravar") corpo = servidorCorpo(msg);

  auto valendo = [&] { return !*p->acabou && p->geracao == e.geracao; };
  using servidor_pasta::Resposta;
  auto confinar = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    return servidor_pasta::dentro(raiz, v.value_or(""));
  };
  int status = 0;
  std::optional<nlohmann::json> json;
  std::optional<servidor_pasta::Leitura> arquivo;
  bool referencia = false;
  try {
    // The plain operations block: each is handed to a worker below.
    std::function<Resposta()> operacao;
    if (caminho == "/tarefas-recursos") {
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "cache-control", "no-store");
      if (metodo != "GET") {
        status = 405;
      } else {
        auto retrato = e.dono->recursosDasTarefas();
        json = co_await std::move(retrato);
        status = 200;
      }
    } else if (caminho == "/metricas") {
      auto alvo = confinar(c);
      if (!alvo) throw servidor_pasta::Recusa();
      auto coleta = coletarMapaMetricasProjetoLocal(*alvo);
      json = co_await std::move(coleta);
      status = 200;
    } else if (caminho == "/listar" || caminho == "/ler" || caminho == "/existe" || caminho == "/gravar" ||
               caminho == "/criar-arquivo" || caminho == "/criar-pasta" || caminho == "/remover" ||
               caminho == "/buscar") {
      auto alvo = confinar(c);
      if (!alvo) throw servidor_pasta::Recusa();
      const std::string a = *alvo;
      if (caminho == "/listar" && maxItens) {
        auto n = servidor_pasta::inteiro(*maxItens);
        if (!n || *n < 1 || *n > 400 || raizRef.value_or("").empty()) {
          status = 400;
        } else {
          auto listando = e.dono->listarReferenciaLimitada(a, *raizRef, static_cast<int>(*n));
          auto itens = co_await std::move(listando);
          nlohmann::json lista = nlohmann::json::array();
          for (const auto& i : itens) lista.push_back(servidor_pasta::itemParaJson(i));
          json = nlohmann::json{{"itens", std::move(lista)}};
          status = 200;
          referencia = true;
        }
      } else if (caminho == "/ler" && maxBytes) {
        auto n = servidor_pasta::inteiro(*maxBytes);
        if (!n || *n < 1 || *n > 409600 || raizRef.value_or("").empty()) {
          status = 400;
        } else {
          auto lendo = e.dono->lerReferenciaLimitada(a, *raizRef, *n);
          auto bytes = co_await std::move(lendo);
          if (valendo()) {
            servidorCabecalhosDaReferencia(msg, *raizRef);
            soup_server_message_set_status(msg, 200, nullptr);
            soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY,
                                             reinterpret_cast<const char*>(bytes.data()), bytes.size());
            soup_server_message_unpause(msg);
          }
          co_return;
        }
      } else if (caminho == "/ler") {
        auto abrindo = base::emTrabalhador([raiz, a] { return servidor_pasta::abrirParaLer(raiz, a); });
        auto l = co_await std::move(abrindo);
        status = l.status;
        if (l.status == 200) arquivo = l;
      } else if (caminho == "/listar") {
        operacao = [raiz, a] { return servidor_pasta::listar(raiz, a); };
      } else if (caminho == "/existe") {
        operacao = [raiz, a] { return servidor_pasta::existe(raiz, a); };
      } else if (caminho == "/gravar") {
        operacao = [raiz, a, corpo = std::move(corpo)] { return servidor_pasta::gravar(raiz, a, corpo); };
      } else if (caminho == "/criar-arquivo") {
        operacao = [raiz, a] { return servidor_pasta::criarArquivo(raiz, a); };
      } else if (caminho == "/criar-pasta") {
        operacao = [raiz, a] { return servidor_pasta::criarPasta(raiz, a); };
      } else if (caminho == "/remover") {
        operacao = [raiz, a] { return servidor_pasta::remover(raiz, a); };
      } else {
        const int n = teto ? static_cast<int>(servidor_pasta::inteiro(*teto).value_or(200)) : 200;
        operacao = [raiz, a, padrao = re.value_or(""), n] { return servidor_pasta::buscar(raiz, a, padrao, n); };
      }
    } else if (caminho == "/mover") {
      auto dDe = confinar(de), dPara = confinar(para);
      if (!dDe || !dPara || *dDe == raiz) throw servidor_pasta::Recusa();
      operacao = [raiz, d = *dDe, pa = *dPara] { return servidor_pasta::mover(raiz, d, pa); };
    } else {
      status = 404;
    }
    if (operacao) {
      auto trabalho = base::emTrabalhador(std::move(operacao));
      Resposta r = co_await std::move(trabalho);
      status = r.status;
      json = std::move(r.json);
    }
  } catch (const servidor_pasta::Recusa&) {
    status = 403;
    json.reset();
  } catch (const ErroDeEstadoDoArquivo&) {
    status = 403; // a link appeared on the way
    json.reset();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& ex) {
    g_debug("[pasta-rede] %s: %s", caminho.c_str(), ex.what());
    status = 500;
    json.reset();
  }
  if (!valendo()) {
    if (arquivo) ::close(arquivo->fd);
    co_return;
  }
  if (arquivo) {
    servidorEnviarArquivo(msg, *arquivo);
  } else if (status == 200 && json) {
    if (referencia && raizRef) servidorCabecalhosDaReferencia(msg, *raizRef);
    servidorJson(msg, *json);
  } else {
    servidorStatus(msg, status ? status : 500);
  }
  soup_server_message_unpause(msg);
}

void servidorAoPedir(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable* consulta, gpointer dados) {
  auto& e = *static_cast<ServidorDePasta::Estado*>(dados);
  const std::string path = caminho ? caminho : "";
  if (path == "/parear") {
    try {
      servidorParear(e, msg, e.dono->validadeDoCodigoMs, e.dono->tentativasPorAparelho);
    } catch (const std::exception& ex) {
      g_debug("[pasta-rede] %s: %s", path.c_str(), ex.what());
      servidorStatus(msg, 500);
    }
    return;
  }
  if (!servidorAutorizado(e, msg)) return servidorStatus(msg, 401);
  if (path == "/ola") {
    servidorJson(msg, {{"aparelho", servidorNomeDoAparelho()},
                       {"raiz", e.raiz},
                       {"pasta", servidorUltimoSegmento(e.raiz)},
                       {"resourcesV1", true}});
    return;
  }
  auto pendente = std::make_shared<PedidoPendente>(msg, e.geracao);
  GHashTable* copia = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  if (consulta) {
    GHashTableIter it;
    gpointer k, v;
    g_hash_table_iter_init(&it, consulta);
    while (g_hash_table_iter_next(&it, &k, &v))
      g_hash_table_insert(copia, g_strdup(static_cast<char*>(k)), g_strdup(static_cast<char*>(v)));
  }
  e.pedidos.disparar(servidorAtender(e, pendente, path, copia, soup_server_message_get_method(msg)),
                     "[pasta-rede] " + path);
}

// A body larger than the path can use, or of no declared length: the status
// that refuses it before it is read.
int servidorRecusaDoCorpo(SoupServerMessage* msg, const char* caminho) {
  auto* h = soup_server_message_get_request_headers(msg);
  const goffset teto = caminho && std::string_view(caminho) == "/gravar" ? kMaiorArquivoRecebido : kMaiorPedidoComum;
  const SoupEncoding codificacao = soup_message_headers_get_encoding(h);
  if (codificacao == SOUP_ENCODING_CHUNKED || codificacao == SOUP_ENCODING_EOF) return 411;
  if (codificacao == SOUP_ENCODING_CONTENT_LENGTH && soup_message_headers_get_content_length(h) > teto) return 413;
  return 0;
}

void servidorAntesDoCorpo(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer) {
  if (const int status = servidorRecusaDoCorpo(msg, caminho)) servidorStatus(msg, status);
}

gboolean servidorAoChegarSonda(GSocket* socket, GIOCondition, gpointer dados) {
  auto& e = *static_cast<ServidorDePasta::Estado*>(dados);
  char buffer[2048];
  while (true) {
    GSocketAddress* de = nullptr;
    GError* erro = nullptr;
    const gssize n = g_socket_receive_from(socket, &de, buffer, sizeof buffer, nullptr, &erro);
    if (n < 0) {
      if (!g_error_matches(erro, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK))
        g_debug("[pasta-rede] socket da procura: %s", erro->message);
      g_error_free(erro);
      break;
    }
    std::string texto = servidor_pasta::valido(std::string_view(buffer, static_cast<std::size_t>(n)));
    gchar* aparado = g_strstrip(g_strdup(texto.c_str()));
    const bool sonda = kSondaDaProcura == aparado;
    g_free(aparado);
    if (!sonda || !e.servidor || !de) {
      if (de) g_object_unref(de);
      continue;
    }
    const std::string resposta =
        nlohmann::json{{"aparelho", servidorNomeDoAparelho()}, {"pasta", servidorUltimoSegmento(e.raiz)}, {"porta", e.porta}}
            .dump();
    if (g_socket_send_to(socket, de, resposta.data(), resposta.size(), nullptr, &erro) < 0) {
      g_debug("[pasta-rede] resposta da procura: %s", erro->message);
      g_error_free(erro);
    }
    g_object_unref(de);
  }
  return G_SOURCE_CONTINUE;
}

} // namespace

ServidorDePasta& ServidorDePasta::instance() {
  static ServidorDePasta s;
  return s;
}

ServidorDePasta::ServidorDePasta() : e_(std::make_unique<Estado>()) { e_->dono = this; }

ServidorDePasta::~ServidorDePasta() { desligar(); }

namespace {

gboolean servidorCodigoVenceu(gpointer dados) {
  auto& e = *static_cast<ServidorDePasta::Estado*>(dados);
  servidorRenovarCodigo(e, false);
  e.errosPorAparelho.clear();
  e.alteracoes.notifyListeners();
  return G_SOURCE_CONTINUE;
}

} // namespace

std::string ServidorDePasta::ligar(const std::string& pasta) {
  desligar();
  const std::string dono = store_->pronto() ? store_->chaveDoDonoDasTarefas() : std::string();
  std::string real;
  if (char* r = ::realpath(pasta.c_str(), nullptr)) {
    real = r;
    std::free(r);
  }
  struct stat st {};
  if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw ErroAoCompartilharPasta(t("Essa pasta não existe mais aqui."));
  e_->raiz = real;
  servidorRenovarCodigo(*e_, true);
  e_->errosPorAparelho.clear();
  e_->donoDasTarefas = dono;

  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  Estado* estado = e_.get();
  // Peers are the app on other computers, never a page; the key is checked
  // on the head, so a refused upload is never read.
  guarda::instalar(servidor, {.limiteDoCorpo = static_cast<std::size_t>(kMaiorArquivoRecebido),
                              .maxConexoes = 16,
                              .conferir = [estado](SoupServerMessage* msg) -> std::optional<guarda::Resposta> {
                                if (soup_message_headers_get_one(soup_server_message_get_request_headers(msg),
                                                                 "Origin"))
                                  return guarda::Resposta{403};
                                const char* c = g_uri_get_path(soup_server_message_get_uri(msg));
                                // The size first, as this server always answered.
                                if (const int status = servidorRecusaDoCorpo(msg, c)) return guarda::Resposta{status};
                                if ((!c || std::string_view(c) != "/parear") && !servidorAutorizado(*estado, msg))
                                  return guarda::Resposta{401};
                                return std::nullopt;
                              }});
  soup_server_add_early_handler(servidor, nullptr, servidorAntesDoCorpo, nullptr, nullptr);
  soup_server_add_handler(servidor, nullptr, servidorAoPedir, e_.get(), nullptr);
  GError* erro = nullptr;
  if (!soup_server_listen_all(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
    const std::string m = erro->message;
    g_error_free(erro);
    g_object_unref(servidor);
    e_->raiz.clear();
    e_->codigo.clear();
    e_->chave.clear();
    e_->donoDasTarefas.clear();
    throw std::runtime_error(m);
  }
  e_->servidor = servidor;
  GSList* uris = soup_server_get_uris(servidor);
  e_->porta = uris ? static_cast<int>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  // Discovery is a convenience: sharing goes on without it.
  GSocket* procura = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, &erro);
  if (procura) {
    g_socket_set_blocking(procura, FALSE);
    g_socket_set_broadcast(procura, TRUE);
    GInetAddress* qualquer = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* endereco = g_inet_socket_address_new(qualquer, static_cast<guint16>(portaDeProcura));
    const bool ligou = g_socket_bind(procura, endereco, TRUE, &erro);
    g_object_unref(endereco);
    g_object_unref(qualquer);
    if (ligou) {
      e_->procura = procura;
      e_->fonteDaProcura = g_socket_create_source(procura, G_IO_IN, nullptr);
      g_source_set_callback(e_->fonteDaProcura, G_SOURCE_FUNC(servidorAoChegarSonda), e_.get(),
                            nullptr);
      g_source_attach(e_->fonteDaProcura, nullptr);
    } else {
      g_debug("[pasta-rede] sem porta de procura: %s", erro->message);
      g_error_free(erro);
      g_object_unref(procura);
    }
  } else {
    g_debug("[pasta-rede] sem porta de procura: %s", erro->message);
    g_error_free(erro);
  }
  if (validadeDoCodigoMs > 0)
    e_->fonteDoCodigo = g_timeout_add(static_cast<guint>(validadeDoCodigoMs), servidorCodigoVenceu, e_.get());
  ++e_->geracao;
  e_->alteracoes.notifyListeners();
  return e_->codigo;
}

void ServidorDePasta::desligar() {
  if (e_->servidor) {
    soup_server_disconnect(e_->servidor);
    g_object_unref(e_->servidor);
    e_->servidor = nullptr;
  }
  if (e_->fonteDaProcura) {
    g_source_destroy(e_->fonteDaProcura);
    g_source_unref(e_->fonteDaProcura);
    e_->fonteDaProcura = nullptr;
  }
  if (e_->procura) {
    g_socket_close(e_->procura, nullptr);
    g_object_unref(e_->procura);
    e_->procura = nullptr;
  }
  if (e_->fonteDoCodigo) {
    g_source_remove(e_->fonteDoCodigo);
    e_->fonteDoCodigo = 0;
  }
  e_->raiz.clear();
  e_->codigo.clear();
  e_->chave.clear();
  e_->donoDasTarefas.clear();
  e_->tentativasErradas = 0;
  e_->errosPorAparelho.clear();
  e_->porta = 0;
  ++e_->geracao;
  e_->alteracoes.notifyListeners();
}

bool ServidorDePasta::ligado() const { return e_->servidor != nullptr; }
int ServidorDePasta::porta() const { return e_->servidor ? e_->porta : 0; }
const std::string& ServidorDePasta::raiz() const { return e_->raiz; }
const std::string& ServidorDePasta::codigo() const { return e_->codigo; }
bool ServidorDePasta::procurando() const { return e_->procura != nullptr; }
base::Ouvivel& ServidorDePasta::alteracoes() { return e_->alteracoes; }

} // namespace zerezi
