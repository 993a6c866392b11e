#pragma once
// The permissions page: the approval preset, one three-way door per
// capability, the default destination of HTML previews, the folder fence,
// and the permission history in its second tab. Every control acts on the
// current project's permissions; widening asks first, narrowing does not.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct NomeDaPolitica;

// Named "pagina-de-permissoes". Doors are "porta-<capability id>-<setting>",
// presets "politica-<preset>", the tabs "aba-portas" and "aba-historico".
GtkWidget* PermissoesPage();

// A preset's subtitle for the open project: full access says there is no
// undo only where the project's commands truly have none.
const char* subtituloDaPolitica(const NomeDaPolitica& politica);

} // namespace zerezi
