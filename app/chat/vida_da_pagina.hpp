#pragma once
// The chat page's reactions that need no screen: the welcome-back line,
// shared content joining the compose box, live dictation over what was
// typed, the one jump per frame that follows a streaming answer, and the
// pace of the typing signal of a shared chat.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zerezi {
class ChatCompartilhado;
}

namespace zerezi::vida_da_pagina {

// "Bem-vindo de volta, <name>!" with the name's blanks trimmed and each run
// of them made one space; none for an empty name.
std::optional<std::string> mensagemBoasVindas(const std::optional<std::string>& nome);

// The compose box after shared text arrives: the old text trimmed, a blank
// line and the shared text, or the shared text alone.
std::string textoComCompartilhado(const std::string& atual, const std::string& compartilhado);

// What live dictation appends to: the compose box as it was when the
// listening began, without its trailing blanks.
class BaseDoDitado {
public:
  // The listening flag as last seen; a new listening period forgets the base.
  void mudou(bool ouvindo);
  // The compose box for a partial transcript, or none when it changes nothing.
  std::optional<std::string> aoVivo(const std::string& atual, const std::string& parcial);
  // The compose box for the final text; the base is used up.
  std::optional<std::string> final(const std::string& atual, const std::string& texto);
  const std::optional<std::string>& base() const { return base_; }

private:
  std::string tomar(const std::string& atual);
  std::optional<std::string> base_;
  bool ouvia_ = false;
};

// At most one jump to the end per frame, only while the person follows it.
class AgendaDoFim {
public:
  // `acompanharResposta`: the setting; `seguindo`: the list sits at its end.
  struct AoPedir {
    bool acompanharResposta = false;
    bool seguindo = false;
  };
  struct NoQuadro {
    bool montada = false;
    bool seguindo = false;
  };
  // After a change of state: true when a jump must be scheduled for the next frame.
  bool pedir(AoPedir lista);
  // At that frame: true when the list must jump now.
  bool noQuadro(NoQuadro lista);
  bool agendada() const { return agendada_; }

private:
  bool agendada_ = false;
};

// The typing signal of a shared chat: at most once every 2 s per conversation.
class RitmoDaDigitacao {
public:
  static constexpr std::int64_t kIntervaloMs = 2000;
  bool podeSinalizar(const std::string& conversaId, std::int64_t agoraMs);

private:
  std::string ultimaConversa_;
  std::int64_t ultimoMs_ = 0;
  bool houve_ = false;
};

// Tells the team room of a shared conversation that the person is typing,
// at most once every 2 s; nothing for other conversations. The room's
// transport installs `envio` (room id); without it nothing is sent.
class DigitacaoNoCompartilhado {
public:
  static std::function<void(const std::string& sala)>& envio();
  static void digitando(const ChatCompartilhado& chat, const std::string& conversaId, std::int64_t agoraMs);
};

} // namespace zerezi::vida_da_pagina
