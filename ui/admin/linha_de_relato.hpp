#pragma once
// One support report in the triage list: a header that opens its details,
// the fix state per platform, the automatic check and, when staff may
// decide it, the decision buttons. The row decides nothing itself.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;
typedef struct _GDateTime GDateTime;

namespace zerezi {

// Called with the report and "approve", "requeue", "reject" or "complete".
using DecisaoDoRelato = std::function<void(const nlohmann::json& relato, const std::string& acao)>;

// Named "relato-<id>". `aberto` is where it starts; `aoAbrir` hears the
// header open or close it, so the list can keep it across a rebuild.
GtkWidget* LinhaDeRelato(const nlohmann::json& relato, DecisaoDoRelato decidir, bool aberto = false,
                         std::function<void(bool)> aoAbrir = {});

// The idea, partial and per-platform tags ("relato-plataformas").
GtkWidget* PlataformasDoRelato(const nlohmann::json& relato);

// The automatic check at `em` ("relato-conferencia").
GtkWidget* ConferenciaDoRelato(const nlohmann::json& conferencia, GDateTime* em);

namespace linha_de_relato {

// An ISO 8601 time, or none (the caller's reference).
GDateTime* lerMomento(const std::string& texto);
// "5min", "3h", "ontem", "4d" or the local "dd/MM" of `texto` seen at
// `agora` (local now when null); empty when it does not parse.
std::string quando(const std::string& texto, GDateTime* agora = nullptr);
// Local "dd/MM HH:mm".
std::string dataHora(GDateTime* momento);
// The verdict of a check, translated.
std::string rotuloDaDecisao(const std::string& decisao);
// "<platform> · <state>[ · <version>]" of one entry of `plataformas`.
std::string textoDaPlataforma(const std::string& plataforma, const nlohmann::json& entrada);

} // namespace linha_de_relato

} // namespace zerezi
