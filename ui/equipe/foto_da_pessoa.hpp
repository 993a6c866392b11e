#pragma once
// A person's avatar: the initials of the name on a colour chosen from the id.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Up to two initials, upper-cased; "?" for an empty name.
std::string iniciaisDaPessoa(const std::string& nome);

// `foto` is kept for when photos are drawn; the initials stand in for now.
GtkWidget* FotoDaPessoa(const std::string& nome, const std::string& foto, const std::string& id, int tamanho);

} // namespace zerezi
