// The local AI's operations on models: the catalogue, downloads with their
// licences, removal of this system's own models, families and logos.
#include <glib.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/ia_local_interno.hpp"
#include "ia_local/logos_da_ia_local.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace modelos_d {

// One part of a split model: "<stem>-00001-of-00003.gguf", any letter case.
const std::regex& parteDividida() {
  static const std::regex r(R"(^(.*)-\d{5}-of-\d{5}\.gguf$)", std::regex::icase);
  return r;
}

std::string minusculas(std::string s) {
  for (auto& c : s) c = g_ascii_tolower(c);
  return s;
}

// Whether `dentro` lies strictly inside `pasta` (both already normalised).
bool estritamenteDentro(const fs::path& dentro, const fs::path& pasta) {
  const fs::path rel = dentro.lexically_relative(pasta);
  if (rel.empty() || rel == ".") return false;
  return *rel.begin() != "..";
}

fs::path normalizado(const fs::path& p) { return fs::weakly_canonical(p).lexically_normal(); }

// The files removing `arquivo` takes away: every part when it is one part
// of a split model, else the file itself.
std::vector<fs::path> arquivosDoModelo(const fs::path& arquivo) {
  std::vector<fs::path> r;
  std::smatch m;
  const std::string nome = arquivo.filename().string();
  std::error_code ec;
  if (std::regex_match(nome, m, parteDividida()) && fs::is_directory(arquivo.parent_path(), ec)) {
    const std::string raiz = minusculas(m[1].str());
    for (const auto& e : fs::directory_iterator(arquivo.parent_path())) {
      if (e.is_directory()) continue;
      const std::string outro = e.path().filename().string();
      std::smatch n;
      if (std::regex_match(outro, n, parteDividida()) && minusculas(n[1].str()) == raiz) r.push_back(e.path());
    }
  } else if (fs::exists(fs::symlink_status(arquivo))) {
    r.push_back(arquivo);
  }
  return r;
}

} // namespace modelos_d

base::Tarefa<void> IaLocal::carregarCatalogo() {
  if (carregandoCatalogo) co_return;
  carregandoCatalogo = true;
  notifyListeners();
  std::exception_ptr falha;
  try {
    CatalogoLido lido;
    if (pasta_) {
      auto carga = zerezi::carregarCatalogo(*pasta_, enderecoDoCatalogo);
      lido = co_await std::move(carga);
    } else {
      // No working folder yet: no cache to read or write.
      CatalogoIaLocal c;
      if (enderecoDoCatalogo) c.enderecoDoCatalogo = *enderecoDoCatalogo;
      auto carga = c.carregar();
      co_await std::move(carga);
      lido = std::move(*c.lido);
    }
    catalogo = std::move(lido.modelos);
    familias = std::move(lido.familias);
    logos = std::move(lido.logos);
    catalogoAtualizadoEm = lido.atualizado;
    if (pasta_) LogosDaIaLocal::instance().pasta = (fs::path(*pasta_) / "logos").string();
  } catch (...) {
    falha = std::current_exception();
  }
  carregandoCatalogo = false;
  notifyListeners();
  if (falha) std::rethrow_exception(falha);
}

std::shared_ptr<Download> IaLocal::baixar(const ModeloParaBaixar& modelo) {
  if (!modelo.licenca.empty()) config_.licencasAceitas.insert(modelo.repo + "|" + modelo.licenca);
  d_->escopo->disparar(salvar(), "salvar a configuração");
  return baixador().baixar(modelo, pastaDeModelos());
}

bool IaLocal::licencaJaAceita(const ModeloParaBaixar& modelo) const {
  return config_.licencasAceitas.contains(modelo.repo + "|" + modelo.licenca);
}

base::Tarefa<void> IaLocal::cancelarDownload(std::string id) {
  if (sugestaoPendente && sugestaoPendente->sugestao.modelo.id == id) {
    sugestaoPendente.reset();
    ++geracaoDaSugestao;
    avisoDaSugestao_.clear();
  }
  co_await baixador().cancelar(std::move(id));
  notifyListeners();
}

base::Tarefa<bool> IaLocal::remover(ModeloNoPc modelo) {
  if (modelo.origem != OrigemDoModelo::zerezi) co_return false;
  if (!config_.modeloAtivo.empty() && modelo.caminho == config_.modeloAtivo) co_return false;

  struct Plano {
    bool dentro = false;
    bool temOAtivo = false;
    std::vector<fs::path> arquivos;
  };
  const std::string pastaDeModelos_ = pastaDeModelos();
  const std::string ativo = config_.modeloAtivo;
  std::optional<Plano> plano;
  try {
    auto planejar = base::emTrabalhador([caminho = modelo.caminho, pastaDeModelos_, ativo] {
      Plano p;
      const fs::path pasta = modelos_d::normalizado(pastaDeModelos_);
      const fs::path arquivo = modelos_d::normalizado(caminho);
      p.dentro = modelos_d::estritamenteDentro(arquivo, pasta);
      if (!p.dentro) return p;
      p.arquivos = modelos_d::arquivosDoModelo(arquivo);
      // Another part of the active split model takes the active one with it.
      if (!ativo.empty()) {
        const fs::path doAtivo = modelos_d::normalizado(ativo);
        for (const auto& a : p.arquivos)
          if (a.lexically_normal() == doAtivo) p.temOAtivo = true;
      }
      return p;
    });
    plano = co_await std::move(planejar);
  } catch (const std::exception& e) {
    g_debug("[ia-local] remover: %s", e.what());
    co_return false;
  }
  if (!plano->dentro || plano->temOAtivo) co_return false;

  bool removido = false;
  try {
    auto apagar = base::emTrabalhador([caminho = modelo.caminho, pastaDeModelos_, arquivos = plano->arquivos] {
      for (const auto& a : arquivos) fs::remove(a);
      const fs::path pasta = modelos_d::normalizado(pastaDeModelos_);
      fs::path atual = modelos_d::normalizado(caminho).parent_path();
      std::error_code ec;
      while (modelos_d::estritamenteDentro(atual, pasta) && fs::is_directory(atual, ec) && fs::is_empty(atual)) {
        fs::remove(atual);
        atual = atual.parent_path();
      }
    });
    co_await std::move(apagar);
    cabecalhos_.erase(modelo.caminho);
    const std::string nome = fs::path(modelo.caminho).filename().string();
    auto esquecer = baixador().esquecerConcluidos([nome](const Download& d) {
      for (const auto& a : d.modelo.arquivos)
        if (fs::path(a.nome).filename().string() == nome) return true;
      return false;
    });
    co_await std::move(esquecer);
    removido = true;
  } catch (const std::exception& e) {
    g_debug("[ia-local] remover: %s", e.what());
  }
  try {
    co_await atualizarModelosNoPc();
  } catch (const std::exception& e) {
    g_debug("[ia-local] remover: %s", e.what());
    removido = false;
  }
  co_return removido;
}

std::optional<std::string> IaLocal::sugestaoEmDownload() const {
  if (!sugestaoPendente || !d_->baixador) return std::nullopt;
  const std::string& id = sugestaoPendente->sugestao.modelo.id;
  auto d = d_->baixador->porId(id);
  if (!d) return std::nullopt;
  switch (d->estado) {
  case EstadoDoDownload::naFila:
  case EstadoDoDownload::baixando:
  case EstadoDoDownload::conferindo: return id;
  default: return std::nullopt;
  }
}

std::optional<FamiliaDoCatalogo> IaLocal::familia(const std::string& nome) const {
  for (const auto& f : familias)
    if (f.id == nome) return f;
  return std::nullopt;
}

std::string IaLocal::logoDe(const std::string& nomeDaFamilia, const std::string& autor) const {
  if (auto f = familia(nomeDaFamilia); f && !f->logo.empty()) return f->logo;
  auto it = logos.find(modelos_d::minusculas(autor));
  return it == logos.end() ? std::string() : it->second;
}

} // namespace zerezi
