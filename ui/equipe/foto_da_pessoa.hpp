#pragma once
// A person's avatar: their photo when they have one, else their initial on
// their stable colour, with the online dot; and avatar stacks of a group.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi {

struct OpcoesDaFoto {
  std::string nome;
  std::string foto;    // the photo's path under the team service's base; "" for none
  std::string semente; // the colour's seed (the person's id); "" derives it from nome
  std::string bytes;   // a picture held in memory; "" for none
  double tamanho = 40; // diameter in logical pixels
  bool online = false;
  std::string icone; // an icon name drawn instead of the initial; "" for none
};

// The drawn initial: the first character of the trimmed name, upper case;
// "?" for a blank name.
std::string inicialDaPessoa(const std::string& nome);

// Named "foto-da-pessoa"; the dot, when drawn, "foto-online".
GtkWidget* FotoDaPessoa(const OpcoesDaFoto& opcoes);
// The older form, kept for its callers: name, photo, seed and size.
GtkWidget* FotoDaPessoa(const std::string& nome, const std::string& foto, const std::string& id, int tamanho);
// Redraws an avatar made by FotoDaPessoa with new inputs; the old picture
// stays until the new one is ready.
void atualizarFotoDaPessoa(GtkWidget* foto, const OpcoesDaFoto& opcoes);
// The picture an avatar draws now, or nullptr while it shows the initial.
GdkPixbuf* imagemDaFotoDaPessoa(GtkWidget* foto);
// The online dot's diameter for an avatar of `tamanho`.
int diametroDoPontoOnline(double tamanho);

// Up to `maximo` avatars of `pessoas` ({nome, foto, id}) overlapping, and
// "+N" for the others; `total` < 0 when the list is the whole group.
// Named "pilha-de-fotos".
GtkWidget* PilhaDeFotos(const std::vector<nlohmann::json>& pessoas, double tamanho, int maximo, int total = -1);
// The overlapping row itself, over pictures already built.
GtkWidget* PilhaDeAvatares(const std::vector<GtkWidget*>& avatares, int total, double tamanho);

} // namespace zerezi
