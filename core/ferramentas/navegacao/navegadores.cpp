#include "core/ferramentas/navegacao/navegadores.hpp"

#include <glib.h>

#include "base/texto.hpp"

namespace zerezi {

AbaDeNavegador::AbaDeNavegador() {
  static std::uint64_t proxima = 0;
  id = ++proxima;
}

SessaoDeNavegador::SessaoDeNavegador() { abas_.push_back(std::make_unique<AbaDeNavegador>()); }

AbaDeNavegador& SessaoDeNavegador::ativa() { return *abas_[std::min(indiceAtivo_, abas_.size() - 1)]; }

bool SessaoDeNavegador::criarAba() {
  if (abas_.size() >= kMaximoDeAbas) return false;
  abas_.push_back(std::make_unique<AbaDeNavegador>());
  indiceAtivo_ = abas_.size() - 1;
  notifyListeners();
  return true;
}

void SessaoDeNavegador::selecionar(std::size_t indice) {
  if (indice >= abas_.size() || indice == indiceAtivo_) return;
  indiceAtivo_ = indice;
  notifyListeners();
}

void SessaoDeNavegador::fechar(std::size_t indice) {
  if (indice >= abas_.size()) return;
  if (abas_.size() == 1) {
    abas_[0] = std::make_unique<AbaDeNavegador>();
    indiceAtivo_ = 0;
  } else {
    abas_.erase(abas_.begin() + static_cast<std::ptrdiff_t>(indice));
    if (indice < indiceAtivo_) --indiceAtivo_;
    if (indiceAtivo_ >= abas_.size()) indiceAtivo_ = abas_.size() - 1;
  }
  notifyListeners();
}

void SessaoDeNavegador::abrirUrl(const std::string& endereco) {
  AbaDeNavegador& a = ativa();
  a.url = endereco;
  a.campoEndereco = endereco;
  a.pendente = endereco;
  a.erro.reset();
  notifyListeners();
}

base::Tarefa<std::optional<std::string>> SessaoDeNavegador::conteudoDaAbaAtiva() {
  // Held: the tab may close while the page is read.
  std::shared_ptr<MotorDaAba> motor = ativa().motor;
  if (!motor) co_return std::nullopt;
  auto leitura = motor->conteudo();
  auto texto = co_await std::move(leitura);
  co_return texto;
}

AbaDeNavegador* SessaoDeNavegador::aba(std::uint64_t id) {
  for (auto& a : abas_)
    if (a->id == id) return a.get();
  return nullptr;
}

Navegadores& Navegadores::instance() {
  // Never destroyed: a tab's engine must not be released after the toolkit
  // is gone at the process's end.
  static auto* n = new Navegadores();
  return *n;
}

SessaoDeNavegador& Navegadores::de(const std::optional<std::string>& conversaId) { return *compartilhada(conversaId); }

std::shared_ptr<SessaoDeNavegador> Navegadores::compartilhada(const std::optional<std::string>& conversaId) {
  const std::string id = conversaId && !conversaId->empty() ? *conversaId : kAvulsa;
  auto& s = sessoes_[id];
  if (!s) s = std::make_shared<SessaoDeNavegador>();
  return s;
}

void Navegadores::descartar(const std::string& conversaId) {
  sessoes_.erase(conversaId.empty() ? std::string(kAvulsa) : conversaId);
}

bool Navegadores::tem(const std::string& conversaId) const {
  return sessoes_.contains(conversaId.empty() ? std::string(kAvulsa) : conversaId);
}

std::string normalizarEnderecoDoNavegador(const std::string& texto) {
  const std::string s = base::aparar(texto);
  if (s.empty()) return {};
  if (s.starts_with("http://") || s.starts_with("https://")) return s;
  if (s.find('.') != std::string::npos && s.find(' ') == std::string::npos) return "https://" + s;
  gchar* q = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string r = std::string("https://duckduckgo.com/?q=") + q;
  g_free(q);
  return r;
}

} // namespace zerezi
