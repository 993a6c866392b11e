// The media of one answer made reachable by every member of the room: web
// addresses go as they are, this computer's own images are uploaded once per
// content into the room's media store, anything else stays behind.
#include "equipe/miniaturas_compartilhadas.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <exception>

#include "base/json_campos.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/uri_leniente.hpp"
#include "equipe/miniaturas_compartilhadas_private.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace miniaturas_publicacao_detalhe {

using Json = nlohmann::ordered_json;
using namespace miniaturas_compartilhadas;

constexpr std::size_t kMaximoDeEnvios = 48;
constexpr int kMaximoDeFalhas = 3;
constexpr std::size_t kBytesPorResposta = 25165824;
constexpr std::chrono::seconds kPrazoDoEnvio{20};

bool tipoDeImagemLocal(std::string_view mime) {
  const std::string m = base::minusculasAscii(mime);
  return m == "image/png" || m == "image/jpeg" || m == "image/gif" || m == "image/webp";
}

bool caminhoComUnidade(std::string_view s) {
  return s.size() >= 3 && g_ascii_isalpha(s[0]) && s[1] == ':' && (s[2] == '/' || s[2] == '\\');
}

// The path a local source names; none for any other kind of source.
std::optional<std::string> caminhoLocal(const std::string& fonte) {
  if (fonte.starts_with("\\\\") || fonte.starts_with("//")) return std::nullopt;
  if (caminhoComUnidade(fonte)) return fonte;
  const auto uri = analisarUri(fonte);
  if (!uri) return std::nullopt;
  if (!uri->esquema) return fonte;
  if (*uri->esquema != "file" || !uri->host.empty()) return std::nullopt;
  gchar* host = nullptr;
  gchar* caminho = g_filename_from_uri(fonte.c_str(), &host, nullptr);
  const bool semHost = !host || !*host;
  g_free(host);
  std::optional<std::string> r;
  if (caminho && semHost) r = caminho;
  g_free(caminho);
  return r;
}

bool dentroDe(const std::string& caminho, const std::vector<std::string>& pastas) {
  for (const auto& p : pastas) {
    if (p == "/" || caminho == p) return true;
    if (caminho.size() > p.size() && caminho.starts_with(p) && caminho[p.size()] == '/') return true;
  }
  return false;
}

struct ArquivoAberto {
  bool ok = false;
  std::int64_t modificadoUs = 0;
  std::uint64_t tamanho = 0;
  std::string bytes;
};

// A regular file whose real place, once opened (links and ".." resolved by
// the kernel itself), lies under one of `pastas`; its first bytes when `ler`.
// A worker's job.
ArquivoAberto abrirNasPastas(const std::string& caminho, const std::vector<std::string>& pastas, bool ler) {
  ArquivoAberto r;
  // Non-blocking, so that a pipe put in the place of an image cannot hold the worker.
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return r;
  struct Fecha {
    int fd;
    ~Fecha() { ::close(fd); }
  } fecha{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return r;
  char real[PATH_MAX];
  const std::string elo = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(elo.c_str(), real, sizeof real - 1);
  if (n <= 0 || !dentroDe(std::string(real, static_cast<std::size_t>(n)), pastas)) return r;
  r.modificadoUs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
  r.tamanho = static_cast<std::uint64_t>(st.st_size);
  if (ler) {
    r.bytes.resize(kMaiorMidia + 1);
    std::size_t lidos = 0;
    while (lidos < r.bytes.size()) {
      const ssize_t k = ::read(fd, r.bytes.data() + lidos, r.bytes.size() - lidos);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) return ArquivoAberto{};
      if (k == 0) break;
      lidos += static_cast<std::size_t>(k);
    }
    r.bytes.resize(lidos);
  }
  r.ok = true;
  return r;
}

std::vector<std::string> pastasReais(const std::vector<std::string>& pastas) {
  std::vector<std::string> r;
  for (const auto& p : pastas) {
    if (base::aparar(p).empty()) continue;
    if (char* real = ::realpath(p.c_str(), nullptr)) {
      r.emplace_back(real);
      std::free(real);
    }
  }
  return r;
}

std::string base64(std::string_view bytes) {
  gchar* t = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(t);
  g_free(t);
  return r;
}

std::string semExtensao(std::string nome) {
  if (const auto ponto = nome.rfind('.'); ponto != std::string::npos) nome.resize(ponto);
  return nome;
}

} // namespace miniaturas_publicacao_detalhe

namespace mpd = miniaturas_publicacao_detalhe;

struct MiniaturasCompartilhadas::Estado {
  std::string baseUrl, chave, filaId, salaId;
  std::function<bool()> atual;
  std::vector<std::string> pastas; // real paths
  std::function<base::Tarefa<std::optional<std::string>>(std::string)> baixarPrivada;
  std::unique_ptr<transporte::ClienteHttp> cliente;

  struct Registro {
    std::string mime, nome;
  };
  // An upload under way or done; waiters of the same content share it.
  struct Envio {
    base::Sinal pronto;
    std::optional<std::string> referencia;
  };
  std::map<std::string, std::string> publicadasPorChave;
  std::map<std::string, Registro> infoDasPublicadas;
  std::map<std::string, std::shared_ptr<Envio>> enviosPorHash;
  std::size_t bytesPublicados = 0;
  int falhas = 0;
  bool fechado = false;

  // `atual` may end the answer while it is being asked.
  bool corrente() const {
    if (fechado) return false;
    const bool sim = !atual || atual();
    return sim && !fechado;
  }

  base::Tarefa<std::optional<std::string>> _compartilhar(std::string fonte, std::string mime, std::string nome);
  base::Tarefa<std::optional<std::string>> _compartilharCapaPrivada(std::string endereco, std::string nome);
  base::Tarefa<std::optional<std::string>> _publicarBytes(std::string bytes, std::string mime, std::string nome,
                                                         std::string chaveLocal);
  base::Tarefa<std::optional<std::string>> _enviar(std::shared_ptr<const std::string> bytes, std::string contentId,
                                                  std::string mime, std::string nome);
};

base::Tarefa<std::optional<std::string>> MiniaturasCompartilhadas::Estado::_compartilhar(std::string fonte,
                                                                                         std::string mime,
                                                                                         std::string nome) {
  using namespace miniaturas_compartilhadas;
  if (!corrente()) co_return std::nullopt;
  if (webSegura(fonte)) co_return fonte;
  if (ehFontePrivadaDeMidia(fonte)) co_return std::nullopt;
  if (referenciaDaSala(fonte, salaId)) co_return fonte;
  if (!mpd::tipoDeImagemLocal(mime)) co_return std::nullopt;
  const auto caminho = mpd::caminhoLocal(fonte);
  if (!caminho) co_return std::nullopt;
  try {
    auto olhar = base::emTrabalhador([c = *caminho, p = pastas] { return mpd::abrirNasPastas(c, p, false); });
    const mpd::ArquivoAberto visto = co_await std::move(olhar);
    if (!visto.ok || !corrente()) co_return std::nullopt;
    const std::string chaveLocal =
        fonte + "|" + std::to_string(visto.modificadoUs) + "|" + std::to_string(visto.tamanho);
    if (const auto it = publicadasPorChave.find(chaveLocal); it != publicadasPorChave.end()) co_return it->second;
    if (enviosPorHash.size() >= mpd::kMaximoDeEnvios || falhas >= mpd::kMaximoDeFalhas || visto.tamanho == 0 ||
        visto.tamanho > kMaiorMidia)
      co_return std::nullopt;
    auto ler = base::emTrabalhador([c = *caminho, p = pastas] { return mpd::abrirNasPastas(c, p, true); });
    mpd::ArquivoAberto lido = co_await std::move(ler);
    if (!lido.ok || lido.bytes.empty() || lido.bytes.size() > kMaiorMidia || !corrente()) co_return std::nullopt;
    auto publicar = _publicarBytes(std::move(lido.bytes), std::move(mime), std::move(nome), chaveLocal);
    co_return co_await std::move(publicar);
  } catch (const std::exception& e) {
    g_debug("[sala] midia local nao publicada: %s", e.what());
  }
  co_return std::nullopt;
}

base::Tarefa<std::optional<std::string>>
MiniaturasCompartilhadas::Estado::_compartilharCapaPrivada(std::string endereco, std::string nome) {
  using namespace miniaturas_compartilhadas;
  if (!capaPrivada(endereco) || !corrente()) co_return std::nullopt;
  const std::string chaveLocal = "capa:" + endereco;
  if (const auto it = publicadasPorChave.find(chaveLocal); it != publicadasPorChave.end()) co_return it->second;
  if (enviosPorHash.size() >= mpd::kMaximoDeEnvios || falhas >= mpd::kMaximoDeFalhas) co_return std::nullopt;
  std::optional<std::string> bytes;
  try {
    if (baixarPrivada) {
      auto baixar = baixarPrivada(endereco);
      bytes = co_await std::move(baixar);
    }
  } catch (const std::exception& e) {
    g_debug("[sala] capa nao baixada: %s", e.what());
    bytes.reset();
  }
  if (!corrente()) co_return std::nullopt;
  const auto tipo = bytes ? mimeDoRaster(*bytes) : std::nullopt;
  if (!tipo || bytes->size() > kMaiorMidia) {
    ++falhas;
    co_return std::nullopt;
  }
  auto publicar = _publicarBytes(std::move(*bytes), *tipo, nomeDoRaster(nome, *tipo), chaveLocal);
  co_return co_await std::move(publicar);
}

base::Tarefa<std::optional<std::string>> MiniaturasCompartilhadas::Estado::_publicarBytes(std::string bytes,
                                                                                          std::string mime,
                                                                                          std::string nome,
                                                                                          std::string chaveLocal) {
  using namespace miniaturas_compartilhadas;
  if (!corrente()) co_return std::nullopt;
  // Only what really is a picture goes, whatever it was declared as.
  const auto tipo = mimeDoRaster(bytes);
  if (!tipo) co_return std::nullopt;
  mime = *tipo;
  nome = nomeDoRaster(nome, mime);
  const auto conteudo = std::make_shared<const std::string>(std::move(bytes));
  const std::size_t tamanho = conteudo->size();
  std::string id;
  try {
    auto resumir = base::emTrabalhador([conteudo] { return primitivas::hex(primitivas::sha256(*conteudo)); });
    id = co_await std::move(resumir);
  } catch (const std::exception& e) {
    g_debug("[sala] sem resumo da midia: %s", e.what());
    co_return std::nullopt;
  }
  if (!corrente()) co_return std::nullopt;

  if (const auto it = enviosPorHash.find(id); it != enviosPorHash.end()) {
    const std::shared_ptr<Envio> envio = it->second;
    co_await envio->pronto.esperar();
    if (!envio->referencia || !corrente()) co_return std::nullopt;
    publicadasPorChave[chaveLocal] = *envio->referencia;
    infoDasPublicadas.try_emplace(*envio->referencia, Registro{mime, nome});
    co_return envio->referencia;
  }
  if (bytesPublicados + tamanho > mpd::kBytesPorResposta) co_return std::nullopt;
  bytesPublicados += tamanho;
  const auto envio = std::make_shared<Envio>();
  enviosPorHash[id] = envio;
  // Waiters are let go however this ends, a dropped frame included.
  struct Soltar {
    Envio& e;
    ~Soltar() {
      if (!e.pronto.disparado()) e.pronto.disparar();
    }
  } soltar{*envio};
  auto enviar = _enviar(conteudo, id, mime, nome);
  envio->referencia = co_await std::move(enviar);
  if (!envio->referencia) {
    bytesPublicados -= tamanho;
    ++falhas;
    if (const auto it = enviosPorHash.find(id); it != enviosPorHash.end() && it->second == envio)
      enviosPorHash.erase(it);
    co_return std::nullopt;
  }
  publicadasPorChave[chaveLocal] = *envio->referencia;
  infoDasPublicadas[*envio->referencia] = Registro{mime, nome};
  co_return envio->referencia;
}

base::Tarefa<std::optional<std::string>>
MiniaturasCompartilhadas::Estado::_enviar(std::shared_ptr<const std::string> bytes, std::string contentId,
                                          std::string mime, std::string nome) {
  using namespace miniaturas_compartilhadas;
  const std::string esperada = "/zu/equipe/sala/" + salaId + "/anexo?id=" + contentId;
  const auto completo = enderecoDaMidiaCompartilhada(esperada, baseUrl);
  if (!completo || !hexMinusculo(filaId, 32) || !corrente()) co_return std::nullopt;
  // The service base, then the queue item's media route in place of the room's.
  const std::string endereco =
      completo->substr(0, completo->size() - esperada.size()) + "/zu/equipe/fila/" + filaId + "/midia";
  try {
    auto montar = base::emTrabalhador([bytes, contentId, mime, nome] {
      const mpd::Json corpo = {{"base64", mpd::base64(*bytes)},
                          {"sha256", contentId},
                          {"tipo", mime},
                          {"nome", nomeDoArquivo(nome)},
                          {"sensivel", false}};
      return corpo.dump();
    });
    std::string corpo = co_await std::move(montar);
    if (!corrente()) co_return std::nullopt;
    if (!cliente) cliente = std::make_unique<transporte::ClienteHttp>();
    transporte::PedidoHttp pedido("POST", endereco);
    soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    pedido.cabecalho("Authorization", "Bearer " + chave);
    pedido.corpo(std::move(corpo), "application/json");
    auto envio = transporte::pedirTexto(*cliente, pedido, mpd::kPrazoDoEnvio);
    const transporte::RespostaHttp r = co_await std::move(envio);
    if (r.status != 200 || !corrente()) co_return std::nullopt;
    const auto resposta = base::campo::deFora<nlohmann::json>(r.corpo);
    if (!resposta.is_object() || base::campo::texto(resposta, "fonte") != esperada) co_return std::nullopt;
    co_return esperada;
  } catch (const std::exception& e) {
    g_debug("[sala] envio da midia falhou: %s", e.what());
  }
  co_return std::nullopt;
}

namespace miniaturas_publicacao_detalhe {

using Estado = MiniaturasCompartilhadas::Estado;

// The media of each action in room form; the frame holds the state, so a
// publisher dropped meanwhile leaves nothing dangling.
base::Tarefa<std::vector<Json>> acoesProntas(std::shared_ptr<Estado> e, std::vector<AcaoDaIa> acoes) {
  if (acoes.size() > kMaximoDeAcoes) acoes.erase(acoes.begin() + kMaximoDeAcoes, acoes.end());
  std::vector<MidiaDaAcao> todas;
  for (const auto& a : acoes) todas.insert(todas.end(), a.midias().begin(), a.midias().end());
  const std::set<std::string> restritas = referenciasRestritas(todas);
  auto restrita = [&restritas](const std::string& s) { return !s.empty() && restritas.contains(s); };

  std::vector<Json> r;
  r.reserve(acoes.size());
  std::size_t publicadas = 0;
  for (const auto& a : acoes) {
    Json j = a.toJson();
    j.erase("midias");
    Json midias = Json::array();
    for (const auto& m : a.midias()) {
      if (publicadas >= kMaximoDeMidias) break;
      if (m.sensivel() || m.efemera() || restrita(m.fonte()) || restrita(m.miniatura())) continue;
      const std::string nome = nomeDoArquivo(m.nome());
      auto fonte = e->_compartilhar(m.fonte(), m.mime(), m.nome());
      const std::optional<std::string> publicado = co_await std::move(fonte);
      std::optional<std::string> miniatura;
      if (!m.miniatura().empty()) {
        if (capaPrivada(m.miniatura())) {
          const std::string raiz = semExtensao(nome);
          auto capa = e->_compartilharCapaPrivada(m.miniatura(), raiz.empty() ? "capa" : raiz + "-capa");
          miniatura = co_await std::move(capa);
        } else {
          auto outra = e->_compartilhar(m.miniatura(), "image/png", nome + ".png");
          miniatura = co_await std::move(outra);
        }
      }
      const std::optional<std::string>& endereco = publicado ? publicado : miniatura;
      if (!endereco) continue;
      const auto registro = e->infoDasPublicadas.find(*endereco);
      const bool registrado = registro != e->infoDasPublicadas.end();
      Json s = Json::object();
      s["fonte"] = *endereco;
      if (miniatura) s["miniatura"] = *miniatura;
      s["mime"] = registrado ? registro->second.mime : publicado ? m.mime() : std::string("image/png");
      s["nome"] = publicado ? nome : registrado ? registro->second.nome : nome;
      if (webSegura(m.origem())) s["origem"] = m.origem();
      s["sensivel"] = false;
      midias.push_back(std::move(s));
      ++publicadas;
    }
    if (!midias.empty()) j["midias"] = std::move(midias);
    r.push_back(limparAcaoCompartilhada(j, e->salaId));
  }
  co_return r;
}

} // namespace miniaturas_publicacao_detalhe

MiniaturasCompartilhadas::MiniaturasCompartilhadas(
    std::string baseUrl, std::string chave, std::function<bool()> atual, std::string filaId, std::string salaId,
    std::vector<std::string> pastasPermitidas,
    std::function<base::Tarefa<std::optional<std::string>>(std::string)> baixarPrivada)
    : e_(std::make_shared<Estado>()) {
  e_->baseUrl = std::move(baseUrl);
  e_->chave = std::move(chave);
  e_->atual = std::move(atual);
  e_->filaId = std::move(filaId);
  e_->salaId = std::move(salaId);
  e_->pastas = mpd::pastasReais(pastasPermitidas);
  e_->baixarPrivada = std::move(baixarPrivada);
}

MiniaturasCompartilhadas::~MiniaturasCompartilhadas() = default;

base::Tarefa<std::vector<nlohmann::ordered_json>> MiniaturasCompartilhadas::acoes(std::vector<AcaoDaIa> acoes) {
  return mpd::acoesProntas(e_, std::move(acoes));
}

void MiniaturasCompartilhadas::fechar() {
  e_->fechado = true;
  // The client object stays for requests still unwinding; its connections go now.
  if (e_->cliente) soup_session_abort(e_->cliente->sessao());
}

bool MiniaturasCompartilhadas::fechado() const { return e_->fechado; }

} // namespace zerezi
