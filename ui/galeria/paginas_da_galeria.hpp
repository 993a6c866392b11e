#pragma once
// The pages of the media gallery, one per kind, built from a local file.
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::galeria {

// False once `w` is destroyed, for continuations that outlive it.
std::shared_ptr<bool> vidaDe(GtkWidget* w);

// A centred column: a 64 px icon, the text, and the button when given.
GtkWidget* avisoDaGaleria(const char* icone, const std::string& texto, GtkWidget* botao = nullptr);
GtkWidget* spinnerDaGaleria();
// The image fitted in the page, times `escala`; a double click runs
// `aoDuploToque`.
GtkWidget* paginaDeImagem(const std::string& arquivo, double escala, std::function<void()> aoDuploToque);
GtkWidget* paginaDePdf(const std::string& arquivo, std::function<void()> abrirCom);
GtkWidget* paginaDeAudio(const std::string& arquivo);
GtkWidget* paginaDeTexto(const std::string& arquivo);

} // namespace zerezi::galeria
