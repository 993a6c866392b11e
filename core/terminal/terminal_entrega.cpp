#include "core/terminal/terminal_entrega.hpp"

#include <glib.h>

#include "core/terminal/recorte_para_o_modelo.hpp"
#include "core/terminal/unidades_utf16.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace u16 = terminal_utf16;

namespace {

bool quebraDeLinha(char c) { return c == '\n' || c == '\r' || c == '\x1b'; }

std::string avisoDeLinhaCortada(std::size_t n) {
  return "\x1b[0m\x1b[2m … " + milhar(n) + " " + t("caracteres omitidos nesta linha") + "\x1b[0m";
}

std::string avisoDeEnchente(std::size_t n) {
  return "\x1b[0m\r\n\x1b[2m[… " + milhar(n) + " " +
         t("caracteres da saída passaram rápido demais para a tela; o fim continua abaixo") + " …]\x1b[0m\r\n";
}

} // namespace

std::string CortadorDeLinhaLonga::filtrar(std::string_view texto) {
  if (!cortando_) {
    const std::size_t n = u16::unidades(texto);
    if (linha_ + n <= kLimite) {
      const std::size_t ultima = texto.find_last_of("\n\r\x1b");
      linha_ = ultima == std::string_view::npos ? linha_ + n : u16::unidades(texto.substr(ultima + 1));
      return std::string(texto);
    }
  }
  std::string r;
  std::size_t trecho = 0; // start of the kept stretch
  std::size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    if (quebraDeLinha(c)) {
      if (cortando_) {
        r += avisoDeLinhaCortada(omitidos_);
        omitidos_ = 0;
        cortando_ = false;
        trecho = i;
      }
      linha_ = 0;
      ++i;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    const std::size_t bytes = std::min(u16::bytesDoInicio(b), texto.size() - i);
    const std::size_t u = u16::unidadesDoInicio(b);
    if (cortando_) {
      omitidos_ += u;
    } else if (linha_ + u > kLimite) {
      r.append(texto.substr(trecho, i - trecho));
      cortando_ = true;
      omitidos_ = u;
      linha_ += u;
    } else {
      linha_ += u;
    }
    i += bytes;
  }
  if (!cortando_) r.append(texto.substr(trecho));
  return r;
}

EntregaAoTerminal::EntregaAoTerminal(std::function<void(std::string_view)> escrever)
    : escrever_(std::move(escrever)) {}

EntregaAoTerminal::~EntregaAoTerminal() { cancelar(); }

void EntregaAoTerminal::receber(std::string_view texto) {
  if (texto.empty()) return;
  std::string filtrado = cortador_.filtrar(texto);
  if (filtrado.empty()) return;
  const std::size_t n = u16::unidades(filtrado);
  fila_.push_back({std::move(filtrado), n});
  pendentes_ += n;
  if (pendentes_ > kEnchente) cortarMiolo();
  agendar();
}

void EntregaAoTerminal::cortarMiolo() {
  std::size_t caidos = 0;
  while (fila_.size() > 1 && pendentes_ > kAposEnchente) {
    pendentes_ -= fila_.front().unidades;
    if (!fila_.front().aviso) caidos += fila_.front().unidades;
    fila_.pop_front();
  }
  // One notice says it all: an older one still queued goes.
  while (fila_.size() > 1 && fila_.front().aviso) {
    pendentes_ -= fila_.front().unidades;
    fila_.pop_front();
  }
  // The newest output starts on screen from a line start.
  Pedaco& frente = fila_.front();
  const std::size_t lf = frente.texto.find('\n');
  if (!frente.aviso && lf != std::string::npos && lf + 1 < frente.texto.size()) {
    const std::size_t u = u16::unidades(std::string_view(frente.texto).substr(0, lf + 1));
    frente.texto.erase(0, lf + 1);
    frente.unidades -= u;
    pendentes_ -= u;
    caidos += u;
  }
  descartados_ += caidos;
  std::string aviso = avisoDeEnchente(descartados_);
  const std::size_t u = u16::unidades(aviso);
  fila_.push_front({std::move(aviso), u, true});
  pendentes_ += u;
}

void EntregaAoTerminal::agendar() {
  if (relogio_ == 0) relogio_ = g_timeout_add(kTiqueMs, &EntregaAoTerminal::aoTique, this);
}

void EntregaAoTerminal::cancelar() {
  if (relogio_ != 0) g_source_remove(relogio_);
  relogio_ = 0;
}

int EntregaAoTerminal::aoTique(void* dado) {
  auto* e = static_cast<EntregaAoTerminal*>(dado);
  e->relogio_ = 0;
  e->tique();
  return G_SOURCE_REMOVE;
}

void EntregaAoTerminal::tique() {
  if (fila_.empty()) return;
  std::string lote;
  std::size_t noLote = 0;
  while (!fila_.empty() && noLote < kPorTique) {
    Pedaco& p = fila_.front();
    const std::size_t espaco = kPorTique - noLote;
    if (p.unidades <= espaco) {
      lote += p.texto;
      noLote += p.unidades;
      pendentes_ -= p.unidades;
      fila_.pop_front();
      continue;
    }
    const std::size_t corte = u16::bytesDoPrefixo(p.texto, espaco);
    if (corte == 0) break;
    const std::size_t u = u16::unidades(std::string_view(p.texto).substr(0, corte));
    lote.append(p.texto, 0, corte);
    p.texto.erase(0, corte);
    p.unidades -= u;
    noLote += u;
    pendentes_ -= u;
    break;
  }
  if (!lote.empty()) escrever_(lote);
  if (!fila_.empty()) agendar();
}

void EntregaAoTerminal::descarregar() {
  cancelar();
  if (fila_.empty()) return;
  std::string junto;
  for (auto& p : fila_) junto += p.texto;
  fila_.clear();
  pendentes_ = 0;
  escrever_(junto);
}

void EntregaAoTerminal::descartar() {
  cancelar();
  fila_.clear();
  pendentes_ = 0;
  cortador_.reiniciar();
}

} // namespace zerezi
