// The zones of the permission model: which project's permissions apply,
// the companion's folder fence, a parallel task, an authorised write scope.
#include <algorithm>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

using PermDonoEProjeto = std::pair<std::string, std::string>;
const base::ChaveDeZona<PermDonoEProjeto> kChaveDoProjeto;
const base::ChaveDeZona<std::vector<std::string>> kChaveDaDazudir;
const base::ChaveDeZona<bool> kChaveDaTarefaParalela;
const base::ChaveDeZona<std::shared_ptr<EscritaAutorizada>> kChaveDaEscrita;
const base::ChaveDeZona<ZonaDoTurno> kChaveDoTurno;

using Estilo = EscritaAutorizada::Estilo;

bool zonaEhSeparador(Estilo estilo, char c) { return c == '/' || (estilo == Estilo::windows && c == '\\'); }

Estilo zonaEstiloDe(const std::string& raiz) {
  const bool drive = raiz.size() >= 3 && std::isalpha(static_cast<unsigned char>(raiz[0])) && raiz[1] == ':' &&
                     (raiz[2] == '/' || raiz[2] == '\\');
  return drive || raiz.starts_with("\\\\") ? Estilo::windows : Estilo::posix;
}

bool zonaAbsoluto(Estilo estilo, const std::string& c) {
  if (estilo == Estilo::posix) return c.starts_with("/");
  return zonaEstiloDe(c) == Estilo::windows;
}

// Segments without ".", "..", doubled or trailing separators; Windows paths
// keep their drive or share prefix and compare without case.
std::string zonaNormalizar(Estilo estilo, const std::string& c) {
  std::string prefixo;
  std::size_t i = 0;
  if (estilo == Estilo::windows) {
    if (c.starts_with("\\\\")) {
      prefixo = "\\\\";
      i = 2;
    } else if (c.size() >= 2 && c[1] == ':') {
      prefixo = c.substr(0, 2) + "\\";
      prefixo[0] = char(std::toupper(static_cast<unsigned char>(prefixo[0])));
      i = 2;
    }
  } else if (c.starts_with("/")) {
    prefixo = "/";
  }
  std::vector<std::string> partes;
  std::string parte;
  auto fechar = [&] {
    if (parte.empty() || parte == ".") {
    } else if (parte == "..") {
      if (!partes.empty()) partes.pop_back();
    } else {
      partes.push_back(parte);
    }
    parte.clear();
  };
  for (; i < c.size(); ++i) {
    if (zonaEhSeparador(estilo, c[i])) fechar();
    else parte += c[i];
  }
  fechar();
  std::string r = prefixo;
  const char sep = estilo == Estilo::windows ? '\\' : '/';
  for (std::size_t k = 0; k < partes.size(); ++k) {
    if (k) r += sep;
    r += partes[k];
  }
  return r;
}

bool zonaIgual(Estilo estilo, const std::string& a, const std::string& b) {
  if (estilo == Estilo::posix) return a == b;
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Whole segments: /a/bc is not within /a/b.
bool zonaDentroDe(Estilo estilo, const std::string& raiz, const std::string& c) {
  if (zonaIgual(estilo, raiz, c)) return true;
  std::string base = raiz;
  if (base.empty() || !zonaEhSeparador(estilo, base.back())) base += estilo == Estilo::windows ? '\\' : '/';
  return c.size() > base.size() && zonaIgual(estilo, base, c.substr(0, base.size()));
}

bool zonaDentroDeAlguma(const std::vector<std::string>& pastas, const std::string& caminho) {
  const std::string c = Permissoes::canonico(caminho);
  return std::any_of(pastas.begin(), pastas.end(),
                     [&](const std::string& p) { return zonaDentroDe(Estilo::posix, p, c); });
}

} // namespace

std::optional<std::pair<std::string, std::string>> Permissoes::projetoDaZona() {
  const auto* v = kChaveDoProjeto.ler();
  return v ? std::optional(*v) : std::nullopt;
}

std::shared_ptr<const base::Zona> Permissoes::zonaDoProjeto(std::string identidade) {
  return kChaveDoProjeto.com({instance().store_->donoDasPermissoes(), std::move(identidade)});
}

std::shared_ptr<const base::Zona> Permissoes::zonaDaDazudir(std::vector<std::string> pastas) {
  for (auto& p : pastas) p = canonico(p);
  return kChaveDaDazudir.com(std::move(pastas));
}

std::shared_ptr<const base::Zona> Permissoes::zonaDaTarefaParalela() { return kChaveDaTarefaParalela.com(true); }

std::shared_ptr<const base::Zona> Permissoes::zonaDoTurno(ZonaDoTurno turno) {
  base::NaZona projeto(zonaDoProjeto(turno.projeto));
  base::NaZona plano(ModoPlano::zonaCom(turno.modoPlano));
  return kChaveDoTurno.com(std::move(turno));
}

std::shared_ptr<const base::Zona> Permissoes::zonaDaEscrita(std::shared_ptr<EscritaAutorizada> e) {
  return kChaveDaEscrita.com(std::move(e));
}

const ZonaDoTurno* Permissoes::turnoAtual() { return kChaveDoTurno.ler(); }

bool Permissoes::naCercaDaDazudir() { return kChaveDaDazudir.ler() != nullptr; }

std::optional<std::vector<std::string>> Permissoes::pastasDaDazudirNaZona() {
  const auto* v = kChaveDaDazudir.ler();
  return v ? std::optional(*v) : std::nullopt;
}

std::vector<std::string> Permissoes::pastasDaCercaDaDazudir() { return pastasDaDazudirNaZona().value_or(std::vector<std::string>{}); }

bool Permissoes::naTarefaParalela() {
  const bool* v = kChaveDaTarefaParalela.ler();
  return v && *v;
}

bool Permissoes::dentroDaCerca(const std::string& caminho) {
  if (const auto* dazudir = kChaveDaDazudir.ler()) return zonaDentroDeAlguma(*dazudir, caminho);
  const auto& e = estadoAtual();
  if (!e.cerca) return true;
  return zonaDentroDeAlguma(e.pastas, caminho);
}

// ---- write scopes ----

GeracaoDaEscrita Permissoes::geracaoDaEscrita() {
  Store& store = *store_;
  return {recargas_, store.donoDasPermissoes(), estadoAtual().revogacoes, store.geracao(), projetoDaPolitica()};
}

std::shared_ptr<EscritaAutorizada> Permissoes::escritaAtual() {
  const auto* v = kChaveDaEscrita.ler();
  return v ? *v : nullptr;
}

base::Tarefa<std::shared_ptr<EscritaAutorizada>> Permissoes::autorizarEscrita(std::string raiz, std::string projeto,
                                                                             std::function<void()> validar,
                                                                             std::string tarefa) {
  const Estilo estilo = zonaEstiloDe(raiz);
  if (!zonaAbsoluto(estilo, raiz) || projeto.empty() || raiz.find('\0') != std::string::npos)
    throw std::invalid_argument("Escopo de escrita inválido.");
  const std::string normal = zonaNormalizar(estilo, raiz);
  if (validar) validar();
  auto fora = escritaAtual();
  if (fora) validarEscopoDeEscrita();
  const auto geracao = geracaoDaEscrita();
  if (!(fora && fora->projeto == projeto && fora->raiz == normal)) {
    const std::string chave = tarefa.empty() ? "" : tarefa + "|" + projeto + "|" + normal;
    auto& liberadas = estadoAtual().escritaLiberadaPorTarefa;
    // Only a question is spared: a refusal or a denying setting still refuses.
    if (chave.empty() || de(Capacidade::arquivos) != Permissao::perguntar || !liberadas.count(chave)) {
      auto t = exigir(Capacidade::arquivos, normal);
      co_await std::move(t);
      if (!chave.empty()) estadoAtual().escritaLiberadaPorTarefa.insert(chave);
    }
  }
  if (validar) validar();
  if (geracaoDaEscrita() != geracao || de(Capacidade::arquivos) == Permissao::negar || !dentroDaCerca(normal))
    throw SemPermissao(Capacidade::arquivos, normal);
  auto e = std::make_shared<EscritaAutorizada>();
  e->raiz = normal;
  e->projeto = std::move(projeto);
  e->estilo = estilo;
  e->validar = std::move(validar);
  e->geracao = geracao;
  e->fora = std::move(fora);
  co_return e;
}

void Permissoes::conferirEscopo(EscritaAutorizada& e) {
  const auto passa = [&] {
    return e.ativa && e.geracao == geracaoDaEscrita() && de(Capacidade::arquivos) != Permissao::negar;
  };
  const auto revogar = [&] {
    e.ativa = false;
    throw SemPermissao(Capacidade::arquivos, e.raiz);
  };
  if (!passa() || e.emConferencia || !dentroDaCerca(e.raiz)) revogar();
  e.emConferencia = true;
  try {
    if (e.fora) conferirEscopo(*e.fora);
    if (e.validar) e.validar();
  } catch (...) {
    e.emConferencia = false;
    e.ativa = false;
    throw;
  }
  e.emConferencia = false;
  if (!passa()) revogar();
}

void Permissoes::validarEscopoDeEscrita() {
  if (auto e = escritaAtual()) conferirEscopo(*e);
}

bool Permissoes::escritaDeArquivosAutorizada(const std::string& caminho, const std::string& projeto) {
  auto e = escritaAtual();
  try {
    if (!e) return de(Capacidade::arquivos) == Permissao::permitir;
    conferirEscopo(*e);
    if (projeto != e->projeto) return false;
    if (!zonaAbsoluto(e->estilo, caminho) || caminho.find('\0') != std::string::npos) return false;
    if (!zonaDentroDe(e->estilo, e->raiz, zonaNormalizar(e->estilo, caminho))) return false;
    return dentroDaCerca(caminho);
  } catch (...) {
    return false;
  }
}

void Permissoes::validarAlvoNoEscopoDeEscrita(const std::string& caminho, const std::string& projeto) {
  if (!escritaAtual()) return;
  if (!escritaDeArquivosAutorizada(caminho, projeto)) throw SemPermissao(Capacidade::arquivos, caminho);
}

} // namespace zerezi
