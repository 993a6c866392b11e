#pragma once
// The record tabs' own views: one row per record kind, the chips, the pager
// and the receipt dialog.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::registros {

GtkWidget* linhaDeConversa(const nlohmann::json& conversa);
// `verComprovante` empty: no receipt button.
GtkWidget* linhaDeFatura(const nlohmann::json& fatura, const std::string& moeda,
                         std::function<void()> verComprovante);
GtkWidget* linhaDeEvento(const nlohmann::json& evento);

// A small label in `cor` on a pale fill of it.
GtkWidget* rotuloColorido(const std::string& texto, const std::string& cor, const char* nome);
// A count chip on a rounded pill.
GtkWidget* resumoSlim(const std::string& texto);
// An icon and a text in `cor` on a pale fill of it.
GtkWidget* statusCompacto(const std::string& texto, const std::string& cor);

// The receipt dialog over `origem`'s window ("admin-comprovante"); its
// buttons "admin-comprovante-copiar" and "admin-comprovante-fechar".
GtkWidget* dialogoDoComprovante(GtkWidget* origem, const nlohmann::json& recibo, const std::string& moeda);
// Shows it and waits until it closes; "Copiar recibo" copies the receipt text
// to the clipboard before closing.
base::Tarefa<void> mostrarComprovante(GtkWidget* origem, nlohmann::json recibo, std::string moeda);

} // namespace zerezi::registros
