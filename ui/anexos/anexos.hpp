#pragma once
// Attachments of a compose box: the pickers, and the storing of picked,
// pasted or dropped files into the library as content parts.
#include <functional>
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ContentPart;

// Shows a notice to the person (already translated); `erro` marks a failure.
using AvisoDosAnexos = std::function<void(const std::string& texto, bool erro)>;

// The file chooser (several files), then the chosen files stored.
base::Tarefa<std::vector<ContentPart>> anexarArquivos(AppState& estado, GtkWidget* janela, AvisoDosAnexos aviso);
// Images from the gallery (at most 4), or one photo from the camera.
base::Tarefa<std::vector<ContentPart>> anexarImagens(GtkWidget* janela, AvisoDosAnexos aviso, bool daCamera = false);
// Pasted or dropped files: images first, then documents. `aindaValido`
// says whether the result is still wanted after each wait.
base::Tarefa<std::vector<ContentPart>> separarEGuardar(AppState& estado, std::vector<ArquivoDeEntrada> arquivos,
                                                       AvisoDosAnexos aviso,
                                                       std::function<bool()> aindaValido = {});

} // namespace zerezi
