#pragma once
// The header of a conversation: an optional leading button or spinner, an
// icon, the title with the project-rules line, optional companion details
// and the actions at the end. A tap on the title runs the given handler.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Conversation;

struct CamposDoCabecalhoDaConversa {
  int altura = 44;
  GtkWidget* inicio = nullptr;   // a leading button or spinner, or none
  GtkWidget* detalhes = nullptr; // the companion's details, or none
  std::vector<GtkWidget*> acoes;
  std::function<void()> aoTocar;
  double escalaDoTexto = 1.0; // the window's text scale
};

class ConversationHeader {
public:
  // The widget ("cabecalho-da-conversa") owns the object.
  static ConversationHeader* criar(CamposDoCabecalhoDaConversa campos);
  static ConversationHeader* de(GtkWidget* widget);
  ~ConversationHeader() = default;
  ConversationHeader(const ConversationHeader&) = delete;
  ConversationHeader& operator=(const ConversationHeader&) = delete;

  GtkWidget* widget() const { return raiz_; }
  // Shows the conversation, in place: its title, icon, mode tint and the
  // project-rules line, at the height they need.
  void mostrar(const Conversation& conversa, bool regrasAtivas);

private:
  explicit ConversationHeader(CamposDoCabecalhoDaConversa campos);

  CamposDoCabecalhoDaConversa campos_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* icone_ = nullptr;
  GtkWidget* titulo_ = nullptr;
  GtkWidget* regras_ = nullptr;
  std::string estilo_;
};

} // namespace zerezi
