#include "ia_local/baixador.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "ia_local/enderecos_da_ia_local.hpp"
#include "ia_local/motor_cuda.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr EstadoDoDownload kEstadosDoDownload[] = {EstadoDoDownload::naFila,   EstadoDoDownload::baixando,
                                         EstadoDoDownload::conferindo, EstadoDoDownload::pausado,
                                         EstadoDoDownload::concluido, EstadoDoDownload::erro};

bool estadoAtivo(EstadoDoDownload e) {
  return e == EstadoDoDownload::naFila || e == EstadoDoDownload::baixando || e == EstadoDoDownload::conferindo;
}

std::string codificarParte(const std::string& parte) {
  gchar* c = g_uri_escape_string(parte.c_str(), nullptr, FALSE);
  std::string r = c;
  g_free(c);
  return r;
}

// Blocking: the whole text to `caminho` + ".tmp", flushed, renamed over it.
void gravarRegistroAtomico(const std::string& caminho, const std::string& texto) {
  const fs::path pasta = fs::path(caminho).parent_path();
  if (!pasta.empty()) fs::create_directories(pasta);
  const std::string temporario = caminho + ".tmp";
  const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temporario);
  std::size_t feito = 0;
  while (feito < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = errno;
      ::close(fd);
      ::unlink(temporario.c_str());
      throw std::system_error(e, std::generic_category(), temporario);
    }
    feito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int e = errno;
    ::unlink(temporario.c_str());
    throw std::system_error(e, std::generic_category(), temporario);
  }
  if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporario.c_str());
    throw std::system_error(e, std::generic_category(), caminho);
  }
}

} // namespace

const char* nomeDoEstado(EstadoDoDownload estado) {
  switch (estado) {
  case EstadoDoDownload::naFila: return "naFila";
  case EstadoDoDownload::baixando: return "baixando";
  case EstadoDoDownload::conferindo: return "conferindo";
  case EstadoDoDownload::pausado: return "pausado";
  case EstadoDoDownload::concluido: return "concluido";
  case EstadoDoDownload::erro: return "erro";
  }
  return "pausado";
}

double Download::progresso() const {
  const std::int64_t t = total();
  if (t < 1) return 0;
  return std::clamp(static_cast<double>(baixados) / static_cast<double>(t), 0.0, 1.0);
}

std::optional<Download> Download::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto m = j.find("modelo");
  if (m == j.end() || !m->is_object()) return std::nullopt;
  const auto c = m->find("curado");
  const bool curado = c != m->end() && c->is_boolean() && c->get<bool>();
  auto modelo = ModeloParaBaixar::fromJson(*m, curado);
  if (!modelo) return std::nullopt;

  Download d;
  d.modelo = std::move(*modelo);
  if (auto p = j.find("pasta"); p != j.end() && p->is_string()) d.pasta = p->get<std::string>();
  d.estado = EstadoDoDownload::pausado;
  if (auto e = j.find("estado"); e != j.end() && e->is_string()) {
    const std::string nome = e->get<std::string>();
    for (EstadoDoDownload s : kEstadosDoDownload)
      if (nome == nomeDoEstado(s)) d.estado = s;
  }
  if (auto b = j.find("baixados"); b != j.end() && !b->is_null()) {
    if (!b->is_number()) return std::nullopt;
    d.baixados = b->is_number_float() ? static_cast<std::int64_t>(b->get<double>()) : b->get<std::int64_t>();
  }
  if (auto e = j.find("erro"); e != j.end() && e->is_string()) d.erro = e->get<std::string>();
  return d;
}

nlohmann::ordered_json Download::toJson() const {
  nlohmann::ordered_json j;
  j["modelo"] = modelo.toJson();
  j["pasta"] = pasta;
  j["estado"] = nomeDoEstado(estadoAtivo(estado) ? EstadoDoDownload::pausado : estado);
  j["baixados"] = baixados;
  j["erro"] = erro;
  return j;
}

// One registry write at a time: writes share the ".tmp" file. A write asked
// while one runs is served by the next round, which takes the content as it
// is then; several asked meanwhile share that round.
struct Baixador::Gravacao {
  bool vivo = true;
  bool emCurso = false;
  std::uint64_t pedidas = 0;
  std::uint64_t gravadas = 0;
  std::shared_ptr<base::Sinal> rodada = std::make_shared<base::Sinal>();
};

Baixador::Baixador(DiscoLivre disco, Endereco e)
    : discoLivre(std::move(disco)), endereco(std::move(e)), gravacao_(std::make_shared<Gravacao>()) {
  criarCliente = [] { return ia_local::clienteHttpIaLocal(); };
  if (!endereco) endereco = &Baixador::enderecoNoHuggingFace;
}

Baixador::~Baixador() { gravacao_->vivo = false; }

std::string Baixador::enderecoNoHuggingFace(const std::string& repo, const std::string& nome) {
  std::string caminho;
  std::size_t i = 0;
  for (;;) {
    const std::size_t barra = nome.find('/', i);
    caminho += codificarParte(nome.substr(i, barra == std::string::npos ? std::string::npos : barra - i));
    if (barra == std::string::npos) break;
    caminho += '/';
    i = barra + 1;
  }
  return ia_local::enderecoDoHub() + "/" + repo + "/resolve/main/" + caminho;
}

std::string Baixador::enderecoDoPacoteCuda(const std::string&, const std::string& nome) {
  return ia_local::enderecoDosLancamentos() + "/ggml-org/llama.cpp/releases/download/" + motor_cuda::kLancamento + "/" +
         nome;
}

base::Tarefa<void> Baixador::carregarRegistro() {
  if (!arquivoDoRegistro) co_return;
  const std::string arquivo = *arquivoDoRegistro;
  std::optional<nlohmann::json> lido;
  try {
    auto leitura = base::emTrabalhador([arquivo]() -> std::optional<nlohmann::json> {
      std::error_code ec;
      if (!fs::is_regular_file(arquivo, ec)) return std::nullopt;
      std::ifstream in(arquivo, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return nlohmann::json::parse(s.str(), nullptr, false);
    });
    lido = co_await leitura;
  } catch (const std::exception&) {
    co_return;
  }
  if (!lido || !lido->is_array()) co_return;
  for (const auto& item : *lido) {
    if (!item.is_object()) continue;
    std::optional<Download> d;
    try {
      d = Download::fromJson(item);
    } catch (const std::exception&) {
      continue;
    }
    if (!d || d->estado == EstadoDoDownload::concluido || porId(d->modelo.id)) continue;
    // Nothing runs yet: a record left active (by hand, or by an older
    // writer) would otherwise stay "downloading" forever.
    if (estadoAtivo(d->estado)) d->estado = EstadoDoDownload::pausado;
    downloads.push_back(std::make_shared<Download>(std::move(*d)));
  }
  notifyListeners();
}

base::Tarefa<void> Baixador::_gravarRegistro() {
  if (!arquivoDoRegistro) co_return;
  auto g = gravacao_;
  const std::uint64_t minha = ++g->pedidas;
  if (g->emCurso) {
    // The running round took its content before this call; wait for a round
    // that starts after it.
    while (g->vivo && g->gravadas < minha) {
      auto rodada = g->rodada;
      co_await rodada->esperar();
    }
    co_return;
  }
  g->emCurso = true;
  while (g->vivo && arquivoDoRegistro && g->gravadas < g->pedidas) {
    const std::uint64_t alvo = g->pedidas;
    const std::string arquivo = *arquivoDoRegistro;
    auto lista = nlohmann::ordered_json::array();
    for (const auto& d : downloads)
      if (d->estado != EstadoDoDownload::concluido) lista.push_back(d->toJson());
    std::string texto = lista.dump(2);
    try {
      auto escrita =
          base::emTrabalhador([arquivo, texto = std::move(texto)] { gravarRegistroAtomico(arquivo, texto); });
      co_await escrita;
    } catch (const std::exception&) {
      // The registry keeps its previous content.
    }
    g->gravadas = alvo;
    auto feita = std::move(g->rodada);
    g->rodada = std::make_shared<base::Sinal>();
    feita->disparar();
  }
  g->emCurso = false;
  if (g->gravadas < g->pedidas) {
    // Left by a destroyed downloader or a dropped registry: nobody waits in vain.
    g->gravadas = g->pedidas;
    g->rodada->disparar();
  }
}

void Baixador::pausar(const std::string& id) {
  auto d = porId(id);
  if (!d) return;
  if (d == atual) {
    pausando = true;
    // The run owns the client; aborting it fails the read it is waiting on.
    if (cliente) soup_session_abort(cliente->sessao());
  }
  if (d->estado != EstadoDoDownload::concluido) d->estado = EstadoDoDownload::pausado;
  base::disparar(_gravarRegistro(), "gravar o registro de downloads");
  notifyListeners();
}

base::Tarefa<void> Baixador::ocioso() {
  while (ocupado) co_await base::esperar(std::chrono::milliseconds(20));
}

std::shared_ptr<Download> Baixador::porId(const std::string& id) const {
  for (const auto& d : downloads)
    if (d->modelo.id == id) return d;
  return nullptr;
}

} // namespace zerezi
