#pragma once
// A news entry's picture: 16:9, covering its box, from a web address or the
// application's assets, with a placeholder when there is none or it fails;
// and its texts, as the modal and the page show them.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Novidade;

// `soEmCima`: the picture tops a card whose rounded corners frame it.
enum class Cantos { todos, soEmCima };
GtkWidget* ImagemNovidade(const Novidade& novidade, const std::string& lingua, int raio, Cantos cantos = Cantos::todos);

// One of an entry's texts: left-aligned, wrapped at words (or inside a long
// one), styled by `estilo` (CSS declarations).
GtkWidget* RotuloDaNovidade(const std::string& texto, const char* nome, const std::string& estilo);

// The asset path of a picture, or empty when it would leave the assets
// folder (the feed comes from outside).
std::string caminhoDaImagemNoAsset(const std::string& imagem);

} // namespace zerezi
