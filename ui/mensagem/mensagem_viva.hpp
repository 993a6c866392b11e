#pragma once
// Stable items of a message list. A conversation's newest answer changes many
// times a second while it streams; what follows keeps the rest of the list
// still: an item out of view keeps what it last showed until it is in view
// again, only the most recently built items keep their widgets, and a message
// once seen final is never drawn as live again.
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Message;

// Which items keep their widgets: the 40 most recently built, for the whole
// process. Released items drop their content once out of view.
class MemoriaDaConversa {
public:
  static constexpr std::size_t kLimite = 40;

  static MemoriaDaConversa& instancia();

  // Records a build; `aoSoltar` runs when the item is released.
  void tocar(const std::string& id, std::function<void()> aoSoltar);
  bool estaViva(const std::string& id) const { return vivas_.count(id) > 0; }
  void esquecer(const std::string& id);
  std::size_t quantidade() const { return vivas_.size(); }

  // Runs the sweep that is due now (tests; the main loop runs it after the frame).
  void varrerAgora();

private:
  void agendarVarredura();

  std::list<std::string> ordem_; // least recently built first
  std::unordered_map<std::string, std::list<std::string>::iterator> posicao_;
  std::unordered_set<std::string> vivas_;
  std::unordered_map<std::string, std::function<void()>> aoSoltar_;
  unsigned varredura_ = 0;
};

// One per list, for the list's life: a message seen final stays final.
class EstadoVisualMonotonicoDaConversa {
public:
  // `candidata`: the message is the one the conversation streams now.
  bool estaTransmitindo(const Message& mensagem, bool candidata);
  std::size_t finais() const { return finais_.size(); }

private:
  std::unordered_set<std::string> finais_;
};

// The list item around one message. Its widget (named "viva-<id>") is a slot
// the list places; the content is built and updated through `Filho`.
class MensagemViva {
public:
  struct Filho {
    std::function<GtkWidget*()> criar;             // a new content widget
    std::function<void(GtkWidget*)> atualizar;     // brings a content widget up to date
  };

  // The slot widget owns the object: reach it through de().
  static MensagemViva* criar(std::string id);
  static MensagemViva* de(GtkWidget* slot);
  ~MensagemViva();
  MensagemViva(const MensagemViva&) = delete;
  MensagemViva& operator=(const MensagemViva&) = delete;

  GtkWidget* widget() const { return slot_; }
  const std::string& id() const { return id_; }

  // New content: applied at once when the item is in view or has nothing yet,
  // held while it is out of view.
  void definir(Filho filho);
  // The list laid the item out again: a held content is applied after the
  // frame; a released item out of view gives its widgets back.
  void voltouAMedir();
  void aoSairDaTela();

  bool segurando() const { return segurando_; }
  bool temConteudo() const { return conteudo_ != nullptr; }
  GtkWidget* conteudo() const { return conteudo_; }

  // Whether the slot lies outside its scrolling list's viewport (with a margin
  // of half a page either side). Not yet laid out counts as in view.
  bool foraDaTela() const;

private:
  explicit MensagemViva(std::string id);
  void aplicar();
  void soltar();
  void descartar();

  std::string id_;
  GtkWidget* slot_ = nullptr;
  GtkWidget* conteudo_ = nullptr;
  Filho filho_;
  bool segurando_ = false;
  bool solta_ = false;
  unsigned aplicacao_ = 0;
};

} // namespace zerezi
