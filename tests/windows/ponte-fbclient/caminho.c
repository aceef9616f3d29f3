/* The Wine side of the bridge: the Unix name of a local Windows file name (C:\..., Z:\...)
 * in UTF-8 or the system's code page, in memory the caller frees with free(); NULL for any
 * other name ("host:path"). */
#include <stdlib.h>
#include <string.h>
#include <windef.h>
#include <winbase.h>
#include <winnls.h>

char* ponte_caminho_unix(const char* nome, int utf8)
{
    WCHAR* largo;
    char *nome_unix, *r;
    int n;
    if (!nome || !(((nome[0] >= 'A' && nome[0] <= 'Z') || (nome[0] >= 'a' && nome[0] <= 'z')) && nome[1] == ':'
                   && (nome[2] == '\\' || nome[2] == '/')))
        return NULL;
    n = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, nome, -1, NULL, 0);
    if (n <= 0 || !(largo = malloc(n * sizeof(WCHAR)))) return NULL;
    MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, nome, -1, largo, n);
    nome_unix = wine_get_unix_file_name(largo);
    free(largo);
    if (!nome_unix) return NULL;
    r = strdup(nome_unix);
    HeapFree(GetProcessHeap(), 0, nome_unix);
    return r;
}
