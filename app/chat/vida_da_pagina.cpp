#include "app/chat/vida_da_pagina.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "textos/idioma.hpp"

namespace zerezi::vida_da_pagina {

namespace {

std::string semBrancosNoFim(std::string s) {
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  return s;
}

} // namespace

std::optional<std::string> mensagemBoasVindas(const std::optional<std::string>& nome) {
  const std::string limpo = base::aparar(nome.value_or(""));
  std::string junto;
  bool espaco = false;
  for (const char* p = limpo.c_str(); *p;) {
    const gunichar c = g_utf8_get_char_validated(p, -1);
    const char* prox = c == gunichar(-1) || c == gunichar(-2) ? p + 1 : g_utf8_next_char(p);
    if (c != gunichar(-1) && c != gunichar(-2) && g_unichar_isspace(c)) {
      espaco = true;
    } else {
      if (espaco) junto += ' ';
      espaco = false;
      junto.append(p, prox);
    }
    p = prox;
  }
  if (junto.empty()) return std::nullopt;
  return std::string(t("Bem-vindo de volta")) + ", " + junto + "!";
}

std::string textoComCompartilhado(const std::string& atual, const std::string& compartilhado) {
  const std::string antes = base::aparar(atual);
  return antes.empty() ? compartilhado : antes + "\n\n" + compartilhado;
}

void BaseDoDitado::mudou(bool ouvindo) {
  if (ouvindo && !ouvia_) base_.reset();
  ouvia_ = ouvindo;
}

std::string BaseDoDitado::tomar(const std::string& atual) {
  if (!base_) base_ = semBrancosNoFim(atual);
  return *base_;
}

std::optional<std::string> BaseDoDitado::aoVivo(const std::string& atual, const std::string& parcial) {
  if (parcial.empty()) return std::nullopt;
  const std::string b = tomar(atual);
  return b.empty() ? parcial : b + " " + parcial;
}

std::optional<std::string> BaseDoDitado::final(const std::string& atual, const std::string& texto) {
  if (base::aparar(texto).empty()) return std::nullopt;
  const std::string b = tomar(atual);
  base_.reset();
  return b.empty() ? texto : b + " " + texto;
}

bool AgendaDoFim::pedir(AoPedir lista) {
  if (!lista.acompanharResposta || !lista.seguindo || agendada_) return false;
  agendada_ = true;
  return true;
}

bool AgendaDoFim::noQuadro(NoQuadro lista) {
  agendada_ = false;
  return lista.montada && lista.seguindo;
}

bool RitmoDaDigitacao::podeSinalizar(const std::string& conversaId, std::int64_t agoraMs) {
  if (houve_ && conversaId == ultimaConversa_ && agoraMs - ultimoMs_ < kIntervaloMs && agoraMs >= ultimoMs_)
    return false;
  houve_ = true;
  ultimaConversa_ = conversaId;
  ultimoMs_ = agoraMs;
  return true;
}

std::function<void(const std::string&)>& DigitacaoNoCompartilhado::envio() {
  static std::function<void(const std::string&)> e;
  return e;
}

void DigitacaoNoCompartilhado::digitando(const ChatCompartilhado& chat, const std::string& conversaId,
                                         std::int64_t agoraMs) {
  static RitmoDaDigitacao ritmo;
  const auto sala = chat.salaDe(conversaId);
  if (!sala || !ritmo.podeSinalizar(conversaId, agoraMs)) return;
  // A lost typing signal matters to nobody.
  if (auto& e = envio()) try {
      e(*sala);
    } catch (...) {
    }
}

} // namespace zerezi::vida_da_pagina
