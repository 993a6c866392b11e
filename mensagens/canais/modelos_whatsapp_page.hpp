#pragma once
// The message templates of one WhatsApp account with Meta's review state:
// deleting one, and writing a new one for Meta to approve.
#include <span>
#include <string>
#include <string_view>

#include "mensagens/estado/mensageiros.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The page ("modelos-whatsapp-page"); it loads the templates at once.
GtkWidget* ModelosWhatsappPage(ContaMensageiro conta);
// Pushes the page on the navigator `contexto` belongs to.
void abrirModelosWhatsapp(GtkWidget* contexto, ContaMensageiro conta);

namespace modelos_whatsapp_page {

struct IdiomaDoModelo {
  const char* codigo;
  const char* nome; // in its own language, never translated
};
// The languages a template is written in, in the order they are offered.
std::span<const IdiomaDoModelo> idiomasDosModelos();
// The name of a language code, or the code itself when it is not offered.
std::string nomeDoIdiomaDoModelo(std::string_view codigo);
// The translated label of a category ("Utilidade" for any unknown one).
std::string rotuloDaCategoria(std::string_view categoria);

} // namespace modelos_whatsapp_page

} // namespace zerezi
