#include "core/checkpoints/checkpoints.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kPastasGuardadas = 40;
constexpr const char* kDiario = "diario.json";

std::int64_t agoraMsDoCofre() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

[[noreturn]] void falharComLink() { throw std::runtime_error(t("Checkpoint bloqueado: caminho com link simbólico.")); }
[[noreturn]] void falharAoProteger() { throw std::runtime_error(t("Não foi possível proteger o cofre neste aparelho.")); }

fs::file_status tipoSemSeguir(const std::string& caminho) {
  std::error_code ec;
  return fs::symlink_status(caminho, ec);
}

ArquivoDoCheckpoint* entradaDe(CheckpointDoTurno& turno, const std::string& caminho) {
  for (auto& a : turno.arquivos)
    if (Checkpoints::mesmoCaminho(a.caminho, caminho)) return &a;
  return nullptr;
}

void registrarDepois(CheckpointDoTurno& turno, const std::string& caminho, const std::string& hashDepois,
                     bool ausente) {
  ArquivoDoCheckpoint* a = entradaDe(turno, caminho);
  if (!a) throw std::runtime_error("Não há checkpoint anterior para " + caminho + ".");
  turno.estado = "ativo";
  turno.restauradoEm.reset();
  a->hashDepois = hashDepois;
  if (ausente) a->modoDepoisPosix.reset();
  a->restaurado = false;
  a->revisao = "pendente";
  a->trechosAceitos.clear();
  a->erro.clear();
}

// Oldest beyond the kept number, by modification time; the current turn's
// folder is never one of them.
void limparAntigos(const std::string& raiz, const std::string& atual, const std::function<void()>& validar) {
  std::vector<std::pair<fs::file_time_type, fs::path>> pastas;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(raiz, ec)) {
    if (!e.is_directory(ec) || e.is_symlink(ec) || e.path().filename() == cofre::kPastaDeConteudos) continue;
    pastas.emplace_back(e.last_write_time(ec), e.path());
  }
  if (pastas.size() <= kPastasGuardadas) return;
  std::sort(pastas.begin(), pastas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t apagar = pastas.size() - kPastasGuardadas;
  for (std::size_t i = 0; i < apagar; ++i) {
    if (pastas[i].second == fs::path(atual)) continue;
    validar();
    fs::remove_all(pastas[i].second, ec);
  }
  cofre::limparConteudosSoltos((fs::path(raiz) / cofre::kPastaDeConteudos).string());
}

} // namespace

Checkpoints& Checkpoints::instance() {
  static Checkpoints* unico = [] {
    // Without a support folder the root stays empty and every save fails.
    std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
    return new Checkpoints(suporte.empty() ? std::string() : (fs::path(suporte) / "checkpoints").string());
  }();
  return *unico;
}

Checkpoints::Checkpoints(std::string raiz) : raiz_(std::move(raiz)) {
  conferirCaminhoSemLinks = [](const std::string& caminho) { cofre::conferirSemLinksAqui(caminho); };
}

std::string Checkpoints::hash(const Bytes& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

std::string Checkpoints::hashEstado(const EstadoDoArquivo& estado) {
  return estado.existe ? hash(estado.bytes) : std::string("-");
}

namespace {
std::string hashDoTexto(const std::string& texto) {
  return Checkpoints::hash(Bytes(texto.begin(), texto.end()));
}
} // namespace

void Checkpoints::validarContexto(const Validador& contexto) const {
  if (contexto) contexto();
  if (validarEscopoDeEscrita) validarEscopoDeEscrita();
}

bool Checkpoints::mesmoCaminho(const std::string& a, const std::string& b, const Projeto* projeto) {
  return cofre::identidade(a, projeto) == cofre::identidade(b, projeto);
}

bool Checkpoints::contemCaminho(const std::optional<std::vector<std::string>>& somente, const std::string& caminho,
                                const Projeto* projeto) {
  if (!somente) return true;
  return std::any_of(somente->begin(), somente->end(),
                     [&](const std::string& s) { return mesmoCaminho(s, caminho, projeto); });
}

std::string Checkpoints::caminhoDoManifesto(const std::optional<std::string>& declarado, const std::string& resolvido) {
  if (!declarado) return resolvido;
  std::string d = base::aparar(*declarado);
  const bool windows = cofre::estiloWindows(resolvido, nullptr);
  const bool absoluto = windows ? cofre::estiloWindows(d, nullptr) : (!d.empty() && d[0] == '/');
  if (absoluto && mesmoCaminho(d, resolvido)) return d;
  return resolvido;
}

std::string Checkpoints::prepararRaiz(const Validador& contexto) const {
  if (raiz_.empty()) falharAoProteger();
  auto validar = [&] { validarContexto(contexto); };
  cofre::prepararPastaPrivada(raiz_, true, validar);
  return raiz_;
}

std::string Checkpoints::pastaDoTurno(const std::string& turnoId) const {
  return (fs::path(raiz_) / hashDoTexto(turnoId)).string();
}

std::string Checkpoints::diarioPronto(const std::string& turnoId, const Validador& contexto) const {
  const std::string pasta = pastaDoTurno(turnoId);
  auto validar = [&] { validarContexto(contexto); };
  // A restore of a record whose folder the cleanup removed keeps no journal.
  if (!fs::is_directory(tipoSemSeguir(pasta))) return {};
  cofre::prepararPastaPrivada(pasta, false, validar);
  const std::string diario = (fs::path(pasta) / kDiario).string();
  if (fs::is_symlink(tipoSemSeguir(diario))) falharComLink();
  return diario;
}

// Later notes need not reach the device: a killed process loses nothing the
// kernel holds, and an after state lost with the device is read from the
// file again on recovery.
void Checkpoints::anotarDiario(const CheckpointDoTurno& turno, const Validador& contexto) const {
  const std::string diario = diarioPronto(turno.id, contexto);
  if (diario.empty()) return;
  cofre::gravarDuravel(diario, turno.toJson().dump(), cofre::Sincronia::soOProcesso);
  cofre::protegerEntrada(diario, false, [&] { validarContexto(contexto); });
}

base::Tarefa<CheckpointDoTurno> Checkpoints::guardarAntes(std::optional<CheckpointDoTurno> turno, Bytes bytes,
                                                          std::string caminho, bool existia, std::string turnoId,
                                                          OpcoesDeGuarda opcoes) {
  const Validador contexto = opcoes.contexto;
  auto validar = [this, contexto] { validarContexto(contexto); };
  validar();
  if (opcoes.modoAntesPosix && (!existia || *opcoes.modoAntesPosix < 0 || *opcoes.modoAntesPosix > 511))
    throw std::invalid_argument("invalid_checkpoint_modes");
  if (!turno) {
    turno.emplace();
    turno->id = turnoId;
    turno->criadoEm = agoraMsDoCofre();
  }
  if (entradaDe(*turno, caminho)) co_return std::move(*turno);
  if (bytes.size() > kLimiteDoCheckpoint)
    throw std::runtime_error("O arquivo tem " + std::to_string(bytes.size()) +
                             " bytes e passa do limite seguro de 8388608 bytes para desfazer. Nada foi alterado.");

  const std::string raiz = prepararRaiz(contexto);
  const std::string nomeDoTurno = hashDoTexto(turnoId);
  const std::string pasta = (fs::path(raiz) / nomeDoTurno).string();
  cofre::prepararPastaPrivada(pasta, true, validar);
  const std::string nomeDoArquivo = hashDoTexto(caminho) + ".bin";
  const std::string referencia = (fs::path(nomeDoTurno) / nomeDoArquivo).string();
  const std::string hashAntes = existia ? hash(bytes) : std::string();

  if (existia) {
    const std::string guardado = (fs::path(pasta) / nomeDoArquivo).string();
    if (fs::is_symlink(tipoSemSeguir(guardado))) falharComLink();
    OpcoesDeGravacao gravacao;
    gravacao.modoPosix = 0600;
    gravacao.validar = validar;
    gravacao.validarAntesDeTrocar = [this, raiz, pasta, contexto]() -> base::Tarefa<void> {
      auto v = [this, contexto] { validarContexto(contexto); };
      cofre::prepararPastaPrivada(raiz, false, v);
      cofre::prepararPastaPrivada(pasta, false, v);
      co_return;
    };
    auto escrita = ArquivoAtomico::gravarBytes(guardado, std::move(bytes), std::move(gravacao));
    co_await std::move(escrita);
    cofre::protegerEntrada(guardado, false, validar);
    if (hash(cofre::lerLocalLimitado(guardado, validar)) != hashAntes)
      throw std::runtime_error("O checkpoint de " + caminho + " não passou na conferência.");
  }

  validar();
  turno->estado = "ativo";
  ArquivoDoCheckpoint a;
  a.caminho = caminho;
  a.referencia = referencia;
  a.existia = existia;
  a.hashAntes = hashAntes;
  a.modoAntesPosix = opcoes.modoAntesPosix;
  CheckpointDoTurno atualizado = *turno;
  atualizado.arquivos.push_back(std::move(a));
  // Write-ahead: the journal names the file, on disk, before the caller
  // changes it. Flushing waits on a worker, not on the main loop.
  const std::string diario = diarioPronto(turnoId, contexto);
  auto gravacaoDoDiario = base::emTrabalhador([diario, texto = atualizado.toJson().dump()] {
    cofre::gravarDuravel(diario, texto, cofre::Sincronia::ateODisco);
  });
  co_await gravacaoDoDiario;
  cofre::protegerEntrada(diario, false, validar);
  *turno = std::move(atualizado);
  limparAntigos(raiz, pasta, validar);
  validar();
  co_return std::move(*turno);
}

base::Tarefa<CheckpointDoTurno> Checkpoints::guardarAntesEmLote(std::optional<CheckpointDoTurno> turno,
                                                                std::vector<std::pair<std::string, Bytes>> arquivos,
                                                                std::string turnoId, Validador contexto) {
  auto validar = [this, contexto] { validarContexto(contexto); };
  validar();
  if (!turno) {
    turno.emplace();
    turno->id = turnoId;
    turno->criadoEm = agoraMsDoCofre();
  }
  std::vector<std::pair<std::string, Bytes>> novos;
  std::unordered_set<std::string> vistos;
  for (const auto& a : turno->arquivos) vistos.insert(cofre::identidade(a.caminho, nullptr));
  for (auto& [caminho, bytes] : arquivos) {
    if (!vistos.insert(cofre::identidade(caminho, nullptr)).second) continue;
    if (bytes.size() > kLimiteDoCheckpoint)
      throw std::runtime_error("O arquivo tem " + std::to_string(bytes.size()) +
                               " bytes e passa do limite seguro de 8388608 bytes para desfazer. Nada foi alterado.");
    novos.emplace_back(std::move(caminho), std::move(bytes));
  }
  if (novos.empty()) co_return std::move(*turno);

  const std::string raiz = prepararRaiz(contexto);
  const std::string nomeDoTurno = hashDoTexto(turnoId);
  const std::string pasta = (fs::path(raiz) / nomeDoTurno).string();
  cofre::prepararPastaPrivada(pasta, true, validar);
  const std::string conteudos = (fs::path(raiz) / cofre::kPastaDeConteudos).string();
  cofre::prepararPastaPrivada(conteudos, true, validar);
  struct CopiaGuardada {
    std::string caminho;
    std::string nome;
    std::string hashAntes;
  };
  // A content already in the vault (the same file photographed before the
  // last command) is linked, not written again; a new one is written and
  // read back as guardarAntes does. Only the flush is shared, so thousands
  // of files cost one instead of thousands.
  auto gravar = base::emTrabalhador([pasta, conteudos, novos = std::move(novos)] {
    std::vector<CopiaGuardada> copias;
    copias.reserve(novos.size());
    for (const auto& [caminho, bytes] : novos) {
      CopiaGuardada c{caminho, hashDoTexto(caminho) + ".bin", hash(bytes)};
      const std::string guardado = (fs::path(pasta) / c.nome).string();
      if (fs::is_symlink(tipoSemSeguir(guardado))) falharComLink();
      cofre::guardarPorConteudo(conteudos, guardado, bytes, c.hashAntes);
      copias.push_back(std::move(c));
    }
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool noDisco = fd >= 0 && ::syncfs(fd) == 0;
    const int erro = errno;
    if (fd >= 0) ::close(fd);
    if (!noDisco) throw std::system_error(erro, std::generic_category(), pasta);
    cofre::sincronizarPasta(pasta);
    return copias;
  });
  std::vector<CopiaGuardada> copias = co_await gravar;

  validar();
  CheckpointDoTurno atualizado = *turno;
  atualizado.estado = "ativo";
  for (auto& c : copias) {
    ArquivoDoCheckpoint a;
    a.caminho = std::move(c.caminho);
    a.referencia = (fs::path(nomeDoTurno) / c.nome).string();
    a.existia = true;
    a.hashAntes = std::move(c.hashAntes);
    atualizado.arquivos.push_back(std::move(a));
  }
  const std::string diario = diarioPronto(turnoId, contexto);
  auto gravacaoDoDiario = base::emTrabalhador([diario, texto = atualizado.toJson().dump()] {
    cofre::gravarDuravel(diario, texto, cofre::Sincronia::ateODisco);
  });
  co_await gravacaoDoDiario;
  cofre::protegerEntrada(diario, false, validar);
  *turno = std::move(atualizado);
  limparAntigos(raiz, pasta, validar);
  validar();
  co_return std::move(*turno);
}

void Checkpoints::guardarDepois(CheckpointDoTurno& turno, const std::string& caminho, const Bytes& bytes,
                                const Validador& contexto) {
  validarContexto(contexto);
  registrarDepois(turno, caminho, hash(bytes), false);
  anotarDiario(turno, contexto);
}

void Checkpoints::guardarAusenciaDepois(CheckpointDoTurno& turno, const std::string& caminho,
                                        const Validador& contexto) {
  validarContexto(contexto);
  registrarDepois(turno, caminho, "-", true);
  anotarDiario(turno, contexto);
}

std::string Checkpoints::snapshot(const ArquivoDoCheckpoint& arquivo, const Validador& contexto) const {
  auto validar = [&] { validarContexto(contexto); };
  const fs::path raiz = prepararRaiz(contexto);
  const fs::path referencia(arquivo.referencia);
  const fs::path alvo = (raiz / referencia).lexically_normal();
  const bool dentro = !referencia.is_absolute() && !arquivo.referencia.empty() &&
                      alvo.parent_path().parent_path() == raiz.lexically_normal() &&
                      alvo.filename() != "." && alvo.filename() != "..";
  if (!dentro) throw std::runtime_error(t("Referência de checkpoint inválida."));
  const auto pasta = tipoSemSeguir(alvo.parent_path().string());
  if (!fs::exists(pasta) && !fs::is_symlink(pasta)) throw std::runtime_error(t("O conteúdo anterior expirou neste aparelho."));
  cofre::prepararPastaPrivada(alvo.parent_path().string(), false, validar);
  std::error_code ec;
  if (fs::is_regular_file(tipoSemSeguir(alvo.string()))) {
    const fs::path real = fs::canonical(alvo, ec);
    const fs::path raizReal = fs::canonical(raiz, ec);
    if (!ec && real.parent_path().parent_path() == raizReal) {
      cofre::protegerEntrada(alvo.string(), false, validar);
      return alvo.string();
    }
  }
  throw std::runtime_error(t("O conteúdo anterior expirou neste aparelho."));
}

base::Tarefa<Bytes> Checkpoints::antes(const ArquivoDoCheckpoint& arquivo, const Validador& contexto) {
  validarContexto(contexto);
  if (!arquivo.existia) co_return Bytes{};
  auto validar = [&] { validarContexto(contexto); };
  Bytes bytes = cofre::lerLocalLimitado(snapshot(arquivo, contexto), validar);
  validar();
  if (hash(bytes) != arquivo.hashAntes) throw std::runtime_error(t("O conteúdo anterior não passou na conferência."));
  co_return bytes;
}

std::optional<CheckpointDoTurno> Checkpoints::recuperarTurno(const std::string& turnoId, const Validador& contexto) {
  auto validar = [&] { validarContexto(contexto); };
  const std::string pasta = pastaDoTurno(turnoId);
  const std::string diario = (fs::path(pasta) / kDiario).string();
  if (!fs::is_regular_file(tipoSemSeguir(diario))) return std::nullopt;
  cofre::prepararPastaPrivada(pasta, false, validar);
  cofre::protegerEntrada(diario, false, validar);
  const Bytes lido = cofre::lerLocalLimitado(diario, validar);
  auto valor = nlohmann::ordered_json::parse(lido.begin(), lido.end(), nullptr, false);
  std::optional<CheckpointDoTurno> turno;
  try {
    turno = CheckpointDoTurno::fromJson(valor);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!turno || turno->id != turnoId) return std::nullopt;

  // An edit the previous run did not see finish: the file holds either its
  // before or its after bytes (writes are atomic), so what is there now is
  // the turn's after state.
  bool completou = false;
  for (auto& a : turno->arquivos) {
    if (!a.hashDepois.empty() || a.restaurado) continue;
    std::error_code ec;
    const auto tipo = fs::symlink_status(a.caminho, ec);
    std::string agora = "-";
    std::optional<int> modo;
    if (fs::is_regular_file(tipo)) {
      agora = hash(cofre::lerLocalLimitado(a.caminho, validar));
      modo = static_cast<int>(tipo.permissions()) & 0777;
    }
    const std::string referencia = a.existia ? a.hashAntes : std::string("-");
    if (agora == referencia && !(a.modoAntesPosix && modo && *modo != *a.modoAntesPosix)) continue;
    a.hashDepois = agora;
    if (a.modoAntesPosix && modo) a.modoDepoisPosix = modo;
    completou = true;
  }
  if (completou) anotarDiario(*turno, contexto);
  return turno;
}

int Checkpoints::recuperarTurnosInterrompidos() {
  int completados = 0;
  std::error_code ec;
  if (!fs::is_directory(tipoSemSeguir(raiz_))) return 0;
  for (const auto& e : fs::directory_iterator(raiz_, ec)) {
    if (!e.is_directory(ec) || e.is_symlink(ec)) continue;
    const std::string diario = (e.path() / kDiario).string();
    if (!fs::is_regular_file(tipoSemSeguir(diario))) continue;
    try {
      const Bytes lido = cofre::lerLocalLimitado(diario, {});
      auto valor = nlohmann::ordered_json::parse(lido.begin(), lido.end(), nullptr, false);
      auto turno = CheckpointDoTurno::fromJson(valor);
      if (!turno || hashDoTexto(turno->id) != e.path().filename().string()) continue;
      const bool pendente = std::any_of(turno->arquivos.begin(), turno->arquivos.end(),
                                        [](const auto& a) { return a.hashDepois.empty() && !a.restaurado; });
      if (pendente && recuperarTurno(turno->id)) ++completados;
    } catch (const std::exception&) {
      // One unreadable journal does not stop the others.
    }
  }
  return completados;
}

base::Tarefa<void> Checkpoints::esperarVez() {
  if (!ocupado_) {
    ocupado_ = true;
    co_return;
  }
  auto vaga = std::make_shared<Vaga>();
  fila_.push_back(vaga);
  // Handed the turn but destroyed before resuming: pass it on.
  struct Entrega {
    Checkpoints* cofre;
    std::shared_ptr<Vaga> vaga;
    bool tomada = false;
    ~Entrega() {
      if (vaga->liberada && !tomada) cofre->liberarVez();
    }
  } entrega{this, vaga};
  while (!vaga->liberada) co_await base::esperar(std::chrono::milliseconds(1));
  entrega.tomada = true;
}

void Checkpoints::liberarVez() {
  while (!fila_.empty()) {
    auto proxima = std::move(fila_.front());
    fila_.pop_front();
    if (proxima.use_count() > 1) {
      proxima->liberada = true;
      return;
    }
  }
  ocupado_ = false;
}

} // namespace zerezi
