#include "core/isolamento_git/checkpoint_area.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/checkpoints/checkpoints.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaisMudancasProtegidas = 100;
constexpr std::size_t kMaiorArquivoProtegido = 8388608;

struct LidoDaPromocao {
  std::optional<Bytes> bytes;
  std::optional<int> modo;
};

// One file under `raiz`, walked a segment at a time without following links.
LidoDaPromocao promocaoLer(const std::string& raiz, std::string relativo, const std::function<void()>& validar) {
  validar();
  for (auto& c : relativo)
    if (c == '\\') c = '/';
  if (relativo.empty() || relativo.front() == '/') throw std::runtime_error("checkpoint_path_outside_project");
  std::vector<std::string> partes;
  std::size_t de = 0;
  while (true) {
    const std::size_t ate = relativo.find('/', de);
    partes.push_back(relativo.substr(de, ate == std::string::npos ? std::string::npos : ate - de));
    if (ate == std::string::npos) break;
    de = ate + 1;
  }
  for (const auto& p : partes)
    if (p.empty() || p == "." || p == "..") throw std::runtime_error("checkpoint_path_outside_project");
  LidoDaPromocao r;
  fs::path atual(raiz);
  for (const auto& p : partes) {
    atual /= p;
    struct stat st {};
    const bool existe = ::lstat(atual.c_str(), &st) == 0;
    validar();
    if (!existe) return r;
    if (S_ISLNK(st.st_mode)) throw std::runtime_error("checkpoint_symlink");
  }
  std::ifstream in(atual, std::ios::binary);
  if (!in) throw std::runtime_error("checkpoint_file_limit");
  Bytes bytes(kMaiorArquivoProtegido + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  in.close();
  validar();
  if (bytes.size() > kMaiorArquivoProtegido) throw std::runtime_error("checkpoint_file_limit");
  struct stat st {};
  if (::stat(atual.c_str(), &st) == 0) r.modo = static_cast<int>(st.st_mode & 0777);
  r.bytes = std::move(bytes);
  return r;
}

ArquivoDoCheckpoint* promocaoEntrada(CheckpointDoTurno& turno, const std::string& destino, const std::string& naArea) {
  for (auto& a : turno.arquivos)
    if (a.caminho == destino || a.caminho == naArea || a.caminhoDestino == destino) return &a;
  return nullptr;
}

ArquivoDoCheckpoint* promocaoPorCaminho(CheckpointDoTurno& turno, const std::string& caminho) {
  for (auto& a : turno.arquivos)
    if (a.caminho == caminho) return &a;
  return nullptr;
}

} // namespace

base::Tarefa<CheckpointDoTurno> protegerPromocaoDaArea(std::shared_ptr<AreaIsoladaDeTarefa> area,
                                                      std::optional<CheckpointDoTurno> turno,
                                                      std::vector<MudancaNaAreaIsolada> mudancas, Projeto projeto,
                                                      std::string turnoId, std::function<void()> validar,
                                                      Checkpoints* cofre) {
  if (!validar) validar = [] {};
  Checkpoints& vault = cofre ? *cofre : Checkpoints::instance();
  if (projeto.onde == OndeMora::ssh || projeto.onde == OndeMora::rede || mudancas.size() > kMaisMudancasProtegidas)
    throw std::runtime_error("checkpoint_area_limit");
  if (!turno) {
    turno.emplace();
    turno->id = turnoId;
    turno->criadoEm = g_get_real_time() / 1000;
    turno->estado = "ativo";
  }
  const fs::path raizDoProjeto = fs::path(projeto.caminho).lexically_normal();
  const fs::path raizDaArea = fs::path(area->caminho).lexically_normal();
  for (const auto& m : mudancas) {
    // Refused before anything of this change is read or kept.
    const std::string destino = (raizDoProjeto / m.caminho).lexically_normal().string();
    const std::string naArea = (raizDaArea / m.caminho).lexically_normal().string();
    const ArquivoDoCheckpoint* coberta = promocaoEntrada(*turno, destino, naArea);
    const bool cobertaSemModo = coberta && !coberta->modoAntesPosix && !coberta->modoDepoisPosix;
    std::string registro = coberta ? coberta->caminho : destino;
    if (!coberta) {
      const LidoDaPromocao real = promocaoLer(raizDoProjeto.string(), m.caminho, validar);
      OpcoesDeGuarda opcoes;
      opcoes.modoAntesPosix = real.bytes ? real.modo : std::nullopt;
      opcoes.contexto = validar;
      auto guardar = vault.guardarAntes(std::move(turno), real.bytes.value_or(Bytes{}), destino, real.bytes.has_value(),
                                        turnoId, std::move(opcoes));
      turno = co_await std::move(guardar);
      validar();
    }
    const LidoDaPromocao depois = promocaoLer(raizDaArea.string(), m.caminho, validar);
    if (!depois.bytes) {
      vault.guardarAusenciaDepois(*turno, registro, validar);
      continue;
    }
    vault.guardarDepois(*turno, registro, *depois.bytes, validar);
    if (!cobertaSemModo && depois.modo) {
      if (auto* entrada = promocaoPorCaminho(*turno, registro)) entrada->modoDepoisPosix = depois.modo;
      validar();
    }
  }
  validar();
  if (auto* git = dynamic_cast<AreaIsoladaGit*>(area.get())) git->vincularCheckpoint(*turno);
  co_return std::move(*turno);
}

} // namespace zerezi
