#include "tests/fakes/atualizacoes_no_servico.hpp"

#include <libsoup/soup.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "tests/fakes/chaves_de_teste.hpp"

namespace fakes {

namespace {

constexpr const char* kHostDeAtualizacoes = "fake update host";

// The bytes of one published package, held or mapped.
struct Conteudo {
  std::string bytes;
  GMappedFile* mapa = nullptr;
  ~Conteudo() {
    if (mapa) g_mapped_file_unref(mapa);
  }
  const char* dados() const { return mapa ? g_mapped_file_get_contents(mapa) : bytes.data(); }
  std::int64_t tamanho() const {
    return mapa ? static_cast<std::int64_t>(g_mapped_file_get_length(mapa)) : static_cast<std::int64_t>(bytes.size());
  }
};

} // namespace

struct AtualizacoesNoServico::Estado {
  AtualizacoesNoServico* dono = nullptr;
  SoupServer* servidor = nullptr;
  std::string pastaTemporaria, certificado, chaveTls, chavePrivada, outraChavePrivada;
  std::string endereco, pasta, chavePublica;
  std::string manifesto;
  std::map<std::int64_t, std::pair<unsigned, std::string>> historico;
  std::map<std::string, std::shared_ptr<Conteudo>> pacotes;
  std::vector<Pedido> pedidos;
  int paradas = 0;

  // One package answer being written.
  struct Envio {
    Estado* estado;
    SoupServerMessage* msg;
    std::shared_ptr<Conteudo> conteudo;
    std::int64_t pos = 0;      // next byte of the package
    std::int64_t extras = 0;   // bytes past the package still to send
    std::int64_t enviados = 0; // body bytes so far
    std::optional<std::int64_t> parar;
    bool parado = false;
  };
  std::set<Envio*> envios;

  std::string assinar(const std::string& documento, const std::string& chave) const {
    return chaves::assinarEd25519(kHostDeAtualizacoes, chave, documento, pastaTemporaria + "/manifesto");
  }

  static void responder(SoupServerMessage* msg, unsigned status, const std::string& corpo,
                        const char* tipo = "application/json") {
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, tipo, SOUP_MEMORY_COPY, corpo.data(), corpo.size());
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer dado) {
    auto* e = static_cast<Estado*>(dado);
    AtualizacoesNoServico& d = *e->dono;
    const char* faixa = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Range");
    e->pedidos.push_back({caminho, faixa ? faixa : ""});
    const std::string base = "/dl/" + e->pasta + "/linux/";
    const std::string c = caminho;
    if (c.rfind(base, 0) != 0) return responder(msg, 404, R"({"error":"not found"})");
    const std::string nome = c.substr(base.size());
    if (nome == "update-linux.json") {
      if (d.statusDoManifesto != 200) return responder(msg, d.statusDoManifesto, R"({"error":"x"})");
      std::string corpo = e->manifesto;
      if (d.assinatura == Assinatura::umByteTrocado && !corpo.empty()) corpo.back() = corpo.back() == ' ' ? '\n' : ' ';
      return responder(msg, 200, corpo);
    }
    if (nome == "update-linux.json.sig") {
      if (d.assinatura == Assinatura::nenhuma) return responder(msg, 404, "");
      const std::string& chave = d.assinatura == Assinatura::outraChave ? e->outraChavePrivada : e->chavePrivada;
      return responder(msg, 200, e->assinar(e->manifesto, chave) + "\n", "text/plain");
    }
    if (nome.rfind("historico/pagina-", 0) == 0) {
      std::int64_t n = 0;
      if (std::sscanf(nome.c_str(), "historico/pagina-%ld.json", &n) == 1)
        if (auto it = e->historico.find(n); it != e->historico.end())
          return responder(msg, it->second.first, it->second.second);
      return responder(msg, 404, R"({"error":"not found"})");
    }
    auto pacote = e->pacotes.find(nome);
    if (pacote == e->pacotes.end()) return responder(msg, 404, R"({"error":"not found"})");
    // A redirect lands on its target, which answers as itself.
    if (d.redirecionarPara && !g_str_has_suffix(d.redirecionarPara->c_str(), c.c_str())) {
      soup_server_message_set_redirect(msg, 302, d.redirecionarPara->c_str());
      return;
    }
    if (d.statusDoPacote != 200) return responder(msg, d.statusDoPacote, R"({"error":"x"})");
    e->enviarPacote(msg, pacote->second, faixa ? faixa : "");
  }

  void enviarPacote(SoupServerMessage* msg, std::shared_ptr<Conteudo> conteudo, const std::string& faixa) {
    AtualizacoesNoServico& d = *dono;
    const std::int64_t tamanho = conteudo->tamanho();
    std::int64_t inicio = 0;
    long long pedido = 0;
    if (!faixa.empty() && std::sscanf(faixa.c_str(), "bytes=%lld-", &pedido) == 1 && d.faixa != Faixa::ignora)
      inicio = std::min<std::int64_t>(pedido, tamanho);
    auto* envio = new Envio{this, SOUP_SERVER_MESSAGE(g_object_ref(msg)), std::move(conteudo)};
    envio->pos = d.faixa == Faixa::outra ? 0 : inicio;
    envio->extras = d.bytesAMais;
    envio->parar = d.pararApos;
    d.pararApos.reset();
    envios.insert(envio);
    SoupMessageHeaders* cab = soup_server_message_get_response_headers(msg);
    const std::int64_t corpo = tamanho - envio->pos + envio->extras;
    soup_message_headers_set_content_length(cab, corpo);
    soup_message_headers_set_content_type(cab, "application/octet-stream", nullptr);
    if (inicio > 0) {
      soup_server_message_set_status(msg, 206, nullptr);
      const std::string cr =
          "bytes " + std::to_string(envio->pos) + "-" + std::to_string(tamanho - 1) + "/" + std::to_string(tamanho);
      soup_message_headers_replace(cab, "Content-Range", cr.c_str());
    } else {
      soup_server_message_set_status(msg, 200, nullptr);
    }
    soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
    g_signal_connect(msg, "wrote-chunk",
                     G_CALLBACK(+[](SoupServerMessage*, gpointer p) { proximo(static_cast<Envio*>(p)); }), envio);
    g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer p) {
                       auto* envio = static_cast<Envio*>(p);
                       envio->estado->soltar(envio);
                     }),
                     envio);
    proximo(envio);
  }

  static void proximo(Envio* envio) {
    SoupMessageBody* corpo = soup_server_message_get_response_body(envio->msg);
    const std::int64_t tamanho = envio->conteudo->tamanho();
    if (envio->pos >= tamanho && envio->extras <= 0) {
      soup_message_body_complete(corpo);
      return;
    }
    std::int64_t n = static_cast<std::int64_t>(envio->estado->dono->pedaco);
    if (envio->parar) {
      if (envio->enviados >= *envio->parar) {
        if (!envio->parado) ++envio->estado->paradas;
        envio->parado = true;
        soup_server_message_pause(envio->msg);
        return;
      }
      n = std::min(n, *envio->parar - envio->enviados);
    }
    if (envio->pos < tamanho) {
      n = std::min(n, tamanho - envio->pos);
      soup_message_body_append(corpo, SOUP_MEMORY_STATIC, envio->conteudo->dados() + envio->pos, static_cast<gsize>(n));
      envio->pos += n;
    } else {
      n = std::min(n, envio->extras);
      soup_message_body_append_take(corpo, static_cast<guchar*>(g_malloc0(static_cast<gsize>(n))),
                                    static_cast<gsize>(n));
      envio->extras -= n;
    }
    envio->enviados += n;
  }

  void soltar(Envio* envio) {
    if (!envios.erase(envio)) return;
    g_signal_handlers_disconnect_by_data(envio->msg, envio);
    g_object_unref(envio->msg);
    delete envio;
  }
};

AtualizacoesNoServico::AtualizacoesNoServico() : e_(std::make_unique<Estado>()) {
  e_->dono = this;
  gchar* p = g_dir_make_tmp("atualizacoes-XXXXXX", nullptr);
  if (!p) throw std::runtime_error("fake update host: no temporary folder");
  e_->pastaTemporaria = p;
  g_free(p);
  const std::string& t = e_->pastaTemporaria;
  e_->certificado = t + "/cert.pem";
  e_->chaveTls = t + "/tls.pem";
  e_->chavePrivada = t + "/chave.pem";
  e_->outraChavePrivada = t + "/outra.pem";
  try {
    chaves::openssl(kHostDeAtualizacoes,
                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", e_->chaveTls, "-out", e_->certificado,
                     "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    chaves::gerarEd25519(kHostDeAtualizacoes, e_->chavePrivada);
    chaves::gerarEd25519(kHostDeAtualizacoes, e_->outraChavePrivada);
    e_->chavePublica = chaves::publicaEd25519(kHostDeAtualizacoes, e_->chavePrivada);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(t, ec);
    throw;
  }
  GError* erro = nullptr;
  GTlsCertificate* cert = g_tls_certificate_new_from_files(e_->certificado.c_str(), e_->chaveTls.c_str(), &erro);
  if (!cert) {
    const std::string m = erro ? erro->message : "";
    g_clear_error(&erro);
    throw std::runtime_error("fake update host: " + m);
  }
  e_->servidor = soup_server_new("tls-certificate", cert, nullptr);
  g_object_unref(cert);
  soup_server_add_handler(e_->servidor, nullptr, &Estado::aoPedir, e_.get(), nullptr);
  if (!soup_server_listen_local(
          e_->servidor, 0,
          static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS), &erro)) {
    const std::string m = erro ? erro->message : "";
    g_clear_error(&erro);
    g_object_unref(e_->servidor);
    throw std::runtime_error("fake update host: " + m);
  }
  GSList* uris = soup_server_get_uris(e_->servidor);
  const int porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  e_->endereco = "https://127.0.0.1:" + std::to_string(porta);
  for (int i = 0; i < 48; ++i) e_->pasta += "0123456789abcdef"[g_random_int_range(0, 16)];
}

AtualizacoesNoServico::~AtualizacoesNoServico() {
  for (auto* envio : std::set<Estado::Envio*>(e_->envios)) e_->soltar(envio);
  soup_server_disconnect(e_->servidor);
  g_object_unref(e_->servidor);
  std::error_code ec;
  std::filesystem::remove_all(e_->pastaTemporaria, ec);
}

const std::string& AtualizacoesNoServico::endereco() const { return e_->endereco; }
const std::string& AtualizacoesNoServico::pasta() const { return e_->pasta; }
const std::string& AtualizacoesNoServico::chavePublica() const { return e_->chavePublica; }
const std::string& AtualizacoesNoServico::arquivoDoCertificado() const { return e_->certificado; }
std::string AtualizacoesNoServico::base() const { return e_->endereco + "/dl/" + e_->pasta + "/linux/"; }

SoupSession* AtualizacoesNoServico::sessaoQueConfia() const {
  SoupSession* sessao = soup_session_new();
  if (GTlsDatabase* confianca = g_tls_file_database_new(e_->certificado.c_str(), nullptr)) {
    soup_session_set_tls_database(sessao, confianca);
    g_object_unref(confianca);
  }
  return sessao;
}

void AtualizacoesNoServico::publicar(const std::string& manifesto) { e_->manifesto = manifesto; }

void AtualizacoesNoServico::publicarHistorico(std::int64_t pagina, const std::string& corpo, unsigned status) {
  e_->historico[pagina] = {status, corpo};
}

std::string AtualizacoesNoServico::sha256(const std::string& bytes) {
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = h;
  g_free(h);
  return r;
}

std::string AtualizacoesNoServico::publicarPacote(const std::string& nome, std::string bytes) {
  auto c = std::make_shared<Conteudo>();
  c->bytes = std::move(bytes);
  e_->pacotes[nome] = std::move(c);
  return base() + nome;
}

std::string AtualizacoesNoServico::publicarArquivo(const std::string& nome, const std::string& caminho) {
  auto c = std::make_shared<Conteudo>();
  GError* erro = nullptr;
  c->mapa = g_mapped_file_new(caminho.c_str(), FALSE, &erro);
  if (!c->mapa) {
    const std::string m = erro ? erro->message : "";
    g_clear_error(&erro);
    throw std::runtime_error("fake update host: " + m);
  }
  e_->pacotes[nome] = std::move(c);
  return base() + nome;
}

const std::vector<AtualizacoesNoServico::Pedido>& AtualizacoesNoServico::pedidos() const { return e_->pedidos; }

int AtualizacoesNoServico::pedidosDe(const std::string& nome) const {
  const std::string c = "/dl/" + e_->pasta + "/linux/" + nome;
  int n = 0;
  for (const auto& p : e_->pedidos) n += p.caminho == c;
  return n;
}

int AtualizacoesNoServico::paradas() const { return e_->paradas; }

} // namespace fakes
