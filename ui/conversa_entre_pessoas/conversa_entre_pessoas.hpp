#pragma once
// The person-to-person thread shared by the screens where people talk to
// people: messages grouped into blocks by author, day separators and the
// unread marker between them, the newest at the bottom.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ItemDaConversa {
  std::string id;
  std::string autor;        // a person id, or "ia"
  std::int64_t quando = 0;  // seconds since the epoch
  bool minha = false;       // written by the signed-in person
  bool sistema = false;     // a notice of the conversation, or an internal note
  // What the item's view is drawn from; a row whose signature, separators
  // and block start are unchanged is kept as it is. Empty: always rebuilt.
  std::string assinatura;
};

// Same local year, month and day.
bool mesmoDia(std::int64_t a, std::int64_t b);
// Whether `item` opens a block after `anterior` (null for the first item):
// it continues one only when neither is a notice, both share author and
// side, fall on the same local day and lie at most 300 s apart.
bool iniciaBloco(const ItemDaConversa& item, const ItemDaConversa* anterior);
// "Hoje", "Ontem" or the local date, for the day of `quando` seen at `agora`.
std::string rotuloDoDia(std::int64_t quando, std::int64_t agora);
// "1 mensagem não lida", "3 mensagens não lidas".
std::string rotuloDeNaoLidas(int naoLidas);

// A centred pill with a short text (day labels, the unread marker).
GtkWidget* SeparadorDaConversa(const std::string& texto);

// The conversation background behind `filho` ("conversa-fundo"): the low
// surface with a faint pattern of small circles and strokes every 44 px.
GtkWidget* FundoDaConversa(GtkWidget* filho);
// The pattern's grid points inside an area of `largura` × `altura`.
struct PontoDoFundo {
  int x = 0, y = 0;
};
std::vector<PontoDoFundo> pontosDoFundo(int largura, int altura);
// Paints the pattern under `w`'s children (the thread's own list).
void pintarFundoDaConversa(GtkWidget* w);

struct OpcoesDaConversaEntrePessoas {
  std::vector<ItemDaConversa> itens; // oldest first
  // The view of itens[indice]; `iniciaBloco` as above.
  std::function<GtkWidget*(std::size_t indice, bool iniciaBloco)> construirItem;
  GtkWidget* atividade = nullptr; // below the newest item
  GtkWidget* topo = nullptr;      // above the oldest item
  GtkWidget* vazio = nullptr;     // while there is no item and no activity
  std::string primeiraNaoLida;
  int naoLidas = 0;
};

// "conversa-linha-do-tempo" inside a scrolled window; each item sits in a
// row "linha-<id>". The widgets handed in become the view's.
GtkWidget* ConversaEntrePessoas(OpcoesDaConversaEntrePessoas opcoes);
// Replaces the items. The view follows to the newest message when the person
// was at the bottom; scrolled away, the position stays.
void definirConversaEntrePessoas(GtkWidget* vista, OpcoesDaConversaEntrePessoas opcoes);
// The thread's jump button ("conversa-ultima"), for the caller to float over
// the thread's lower right corner: shown while the person is more than
// 180 px away from the newest message, with the number of others' messages
// that arrived meanwhile; pressing it goes down to the newest. One per view.
GtkWidget* BotaoDaUltimaMensagem(GtkWidget* vista);
// How many of `novos` (the new list) came after `ultimoId` (the old list's
// last id) from other people, notices left out; 0 when it is not in the list.
int novasDeOutros(const std::vector<ItemDaConversa>& novos, const std::string& ultimoId);

} // namespace zerezi
