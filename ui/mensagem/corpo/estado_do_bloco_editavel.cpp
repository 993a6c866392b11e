#include "ui/mensagem/corpo/estado_do_bloco_editavel.hpp"

#include <algorithm>

#include "base/texto.hpp"

namespace zerezi {

EstadoDoBlocoEditavel::EstadoDoBlocoEditavel(std::string texto, SalvarTextoEditavel salvar)
    : texto_(std::move(texto)), salvar_(std::move(salvar)) {}

void EstadoDoBlocoEditavel::comecarEdicao() {
  if (podeEditar()) editando_ = true;
}

void EstadoDoBlocoEditavel::cancelarEdicao() {
  if (!salvando_) editando_ = false;
}

base::Tarefa<bool> EstadoDoBlocoEditavel::persistir(std::string texto) {
  if (!salvar_ || salvando_) co_return false;
  salvando_ = true;
  bool ok = false;
  try {
    auto t = salvar_(std::move(texto));
    ok = co_await std::move(t);
  } catch (...) {
    ok = false;
  }
  salvando_ = false;
  co_return ok;
}

base::Tarefa<bool> EstadoDoBlocoEditavel::salvar(std::string novo) {
  if (novo == texto_) {
    editando_ = false;
    co_return true;
  }
  const std::string anterior = texto_;
  auto t = persistir(novo);
  if (!co_await std::move(t)) co_return false;
  desfeitos_.push_back(anterior);
  refeitos_.clear();
  texto_ = std::move(novo);
  editando_ = false;
  co_return true;
}

base::Tarefa<bool> EstadoDoBlocoEditavel::desfazer() {
  if (!podeDesfazer()) co_return false;
  const std::string alvo = desfeitos_.back();
  auto t = persistir(alvo);
  if (!co_await std::move(t)) co_return false;
  desfeitos_.pop_back();
  refeitos_.push_back(texto_);
  texto_ = alvo;
  co_return true;
}

base::Tarefa<bool> EstadoDoBlocoEditavel::refazer() {
  if (!podeRefazer()) co_return false;
  const std::string alvo = refeitos_.back();
  auto t = persistir(alvo);
  if (!co_await std::move(t)) co_return false;
  refeitos_.pop_back();
  desfeitos_.push_back(texto_);
  texto_ = alvo;
  co_return true;
}

void EstadoDoBlocoEditavel::textoDeFora(const std::string& texto) {
  if (!editando_ && !salvando_ && texto != texto_) texto_ = texto;
}

LinhasDoCampo linhasDoCampoDeEdicao(const std::string& texto) {
  const int quebras = int(std::count(texto.begin(), texto.end(), '\n'));
  return {std::clamp(quebras + 1, 3, 8), 14};
}

int larguraDoAvisoDeCopia(int larguraDaJanela, const std::string& texto) {
  const int porJanela = std::max(larguraDaJanela - 24, 96);
  const int porTexto = std::clamp(int(base::comprimentoUtf16(texto)) * 7 + 82, 128, 240);
  return std::min(porJanela, porTexto);
}

} // namespace zerezi
