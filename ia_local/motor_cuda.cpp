// The engine's CUDA build: its published packages, their checked download
// and the install into the engine's CUDA folder.
#include "ia_local/motor_cuda.hpp"

#include <glib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/processo.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/ia_local_interno.hpp"
#include "ia_local/motor_local.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace motor_cuda {

const std::map<std::string, std::vector<PacoteDoMotor>>& pacotesPorPlataforma() {
  // The release's published SHA-256 digests go in the empty fields. Until
  // they are filled in, nothing is offered: these archives become an
  // executable, and none is taken unchecked.
  static const std::map<std::string, std::vector<PacoteDoMotor>> tabela = {
      {"linux-x64",
       {{"llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz", 172'702'022, ""},
        {"cudart-llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz", 594'375'745, ""}}},
  };
  return tabela;
}

std::string plataformaAtual() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x64";
#else
  return {};
#endif
}

bool comDigestos(const std::vector<PacoteDoMotor>& pacotes) {
  if (pacotes.empty()) return false;
  for (const auto& p : pacotes) {
    if (p.sha256.size() != 64) return false;
    for (char c : p.sha256)
      if (!g_ascii_isxdigit(c) || g_ascii_isupper(c)) return false;
  }
  return true;
}

} // namespace motor_cuda

namespace motor_cuda_d {

std::optional<std::vector<PacoteDoMotor>> pacotesEmUso(const IaLocal& ia) {
  if (ia.pacotesCuda) return ia.pacotesCuda;
  const auto& tabela = motor_cuda::pacotesPorPlataforma();
  auto it = tabela.find(motor_cuda::plataformaAtual());
  if (it == tabela.end()) return std::nullopt;
  return it->second;
}

// Unpacks nothing: lifts the entries of every "llama-…" top folder into
// `pasta`, so the executables sit right inside it.
void achatar(const fs::path& pasta) {
  std::vector<fs::path> topos;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.is_directory() && e.path().filename().string().rfind("llama-", 0) == 0) topos.push_back(e.path());
  for (const auto& topo : topos) {
    for (const auto& e : fs::directory_iterator(topo)) {
      const fs::path alvo = pasta / e.path().filename();
      if (alvo != topo && fs::exists(fs::symlink_status(alvo))) fs::remove_all(alvo);
      fs::rename(e.path(), alvo);
    }
    std::error_code ec;
    if (fs::exists(topo, ec)) fs::remove_all(topo);
  }
}

// Puts `novo` in place of `destino`; the old folder stays when anything fails.
void trocar(const fs::path& novo, const fs::path& destino) {
  fs::path antigo = destino;
  antigo += ".antigo";
  std::error_code ec;
  fs::remove_all(antigo, ec);
  const bool havia = fs::exists(fs::symlink_status(destino));
  if (havia) fs::rename(destino, antigo);
  try {
    fs::rename(novo, destino);
  } catch (...) {
    if (havia) fs::rename(antigo, destino, ec);
    throw;
  }
  if (havia) fs::remove_all(antigo, ec);
}

} // namespace motor_cuda_d

bool IaLocal::cudaDisponivel() const {
  auto pacotes = motor_cuda_d::pacotesEmUso(*this);
  return pacotes && motor_cuda::comDigestos(*pacotes);
}

void IaLocal::baixarCuda() {
  auto pacotes = motor_cuda_d::pacotesEmUso(*this);
  const std::optional<std::string> pastaCuda = motor().pastaCuda();
  if (!pacotes || !pastaCuda || !pasta_) return;
  if (!motor_cuda::comDigestos(*pacotes)) {
    g_debug("[ia-local] cuda: os pacotes não têm SHA-256 conhecido; nada baixado");
    return;
  }
  ModeloParaBaixar descricao;
  descricao.id = motor_cuda::kIdDoDownload;
  descricao.nome = "CUDA";
  descricao.repo = "cuda";
  for (const auto& p : *pacotes) descricao.arquivos.push_back({p.nome, p.tamanho, p.sha256});

  Baixador& b = baixadorCuda();
  b.aoConcluir = [this, pastaCuda = *pastaCuda](const Download& download) {
    d_->escopo->disparar(_extrairCuda(download, pastaCuda), "instalar CUDA");
  };
  b.baixar(descricao, (fs::path(*pasta_) / "cuda-pacotes").string());
}

base::Tarefa<void> IaLocal::_extrairCuda(Download download, std::string pastaCuda) {
  std::string novo = pastaCuda + ".novo";
  std::vector<std::string> arquivos;
  for (const auto& a : download.modelo.arquivos) arquivos.push_back(Baixador::_destino(download, a));

  std::string falha;
  try {
    auto preparar = base::emTrabalhador([novo] {
      fs::remove_all(novo);
      fs::create_directories(novo);
    });
    co_await std::move(preparar);
    for (const auto& arquivo : arquivos) {
      auto tar = base::executarProcesso({"tar", "-xf", arquivo, "-C", novo});
      const base::ResultadoDeProcesso r = co_await std::move(tar);
      if (r.status != 0) {
        std::string erros = r.erros;
        while (!erros.empty() && (erros.back() == '\n' || erros.back() == '\r')) erros.pop_back();
        throw std::runtime_error(erros.empty() ? "tar: status " + std::to_string(r.status) : erros);
      }
    }
    auto instalar = base::emTrabalhador([novo, pastaCuda] {
      motor_cuda_d::achatar(novo);
      std::error_code ec;
      if (!fs::is_regular_file(fs::path(novo) / "llama-server", ec))
        throw std::runtime_error("llama-server não veio nos pacotes");
      motor_cuda_d::trocar(novo, pastaCuda);
    });
    co_await std::move(instalar);
  } catch (const std::exception& e) {
    falha = e.what();
  }

  if (!falha.empty()) {
    auto limpar = base::emTrabalhador([novo] {
      std::error_code ec;
      fs::remove_all(novo, ec);
    });
    co_await std::move(limpar);
    g_debug("[ia-local] cuda: %s", falha.c_str());
    // Forgotten, so that asking again installs the packages still on disk.
    auto esquecer = baixadorCuda().esquecerConcluidos(
        [id = download.modelo.id](const Download& d) { return d.modelo.id == id; });
    co_await std::move(esquecer);
    erroDaInstalacaoCuda_ = preencher(t("Não consegui instalar a aceleração CUDA: {e}"), {{"e", falha}});
    notifyListeners();
    co_return;
  }

  auto apagar = base::emTrabalhador([arquivos] {
    std::error_code ec;
    for (const auto& a : arquivos) fs::remove(a, ec);
  });
  co_await std::move(apagar);

  config_.preferirCuda = true;
  erroDaInstalacaoCuda_.clear();
  co_await salvar();
  if (config_.ativo) {
    try {
      co_await ligarMotor();
    } catch (const std::exception& e) {
      erroDaInstalacaoCuda_ = preencher(t("Não consegui instalar a aceleração CUDA: {e}"), {{"e", e.what()}});
      g_debug("[ia-local] cuda: %s", e.what());
    }
  }
  notifyListeners();
}

base::Tarefa<bool> IaLocal::cudaInstalado() const {
  const std::optional<std::string> pastaCuda = motor().pastaCuda();
  if (!pastaCuda) co_return false;
  auto olhar = base::emTrabalhador([p = *pastaCuda] {
    std::error_code ec;
    return fs::is_regular_file(fs::path(p) / "llama-server", ec);
  });
  co_return co_await std::move(olhar);
}

} // namespace zerezi
