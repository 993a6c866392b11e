#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoRegistroMcp[] = {
    {"Endereço inválido. Use algo como https://mcp.exemplo.com/mcp",
     "Invalid address. Use something like https://mcp.exemplo.com/mcp",
     "Dirección no válida. Usa algo como https://mcp.exemplo.com/mcp",
     "アドレスが無効です。https://mcp.exemplo.com/mcp のような形式を使ってください"},
    {"Só https (ou http para a própria máquina).", "Only https (or http for this machine itself).",
     "Solo https (o http para la propia máquina).", "https のみ使用できます（このマシン自身なら http も可）。"},
    {"Com token, o endereço precisa ser https — em http o token atravessa a rede em texto puro e qualquer um no "
     "caminho o lê.",
     "With a token, the address must be https — over http the token crosses the network in plain text and anyone "
     "along the way can read it.",
     "Con token, la dirección debe ser https: en http el token cruza la red en texto plano y cualquiera en el camino "
     "puede leerlo.",
     "トークンを使う場合、アドレスは https である必要があります。http ではトークンが平文でネットワークを通り、"
     "途中の誰でも読めてしまいます。"},
    {"Este endereço é http: o que for enviado atravessa a rede sem proteção. Prefira https quando o servidor tiver.",
     "This address is http: whatever is sent crosses the network unprotected. Prefer https when the server offers it.",
     "Esta dirección es http: lo que se envíe cruza la red sin protección. Prefiere https cuando el servidor lo "
     "tenga.",
     "このアドレスは http です。送信した内容は保護されずにネットワークを通ります。サーバーが対応していれば "
     "https を使ってください。"},
    {"Credencial MCP indisponível no cofre seguro deste aparelho.",
     "MCP credential unavailable in this device's secure vault.",
     "Credencial MCP no disponible en el almacén seguro de este dispositivo.",
     "このデバイスのセキュア保管庫で MCP 認証情報を利用できません。"},
    {"O servidor MCP não respondeu ao teste.", "The MCP server did not respond to the test.",
     "El servidor MCP no respondió a la prueba.", "MCP サーバーがテストに応答しませんでした。"},
};
RegistroDeTabela registroDoRegistroMcp(kLinhasDoRegistroMcp);

} // namespace
} // namespace zerezi::textos
